/*
 * Owns an archive handle; Open gives null and Read false, both with an error text, and Has is
 * false.
 */
#include "engine/BundleArchive.h"

namespace lumbera {

// Completed ahead of the destructor, because unique_ptr needs the full type to delete it.
struct BundleArchive::Handle {};

BundleArchive::BundleArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
BundleArchive::~BundleArchive() = default;

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::string&, std::string& error) {
    error = "not implemented";
    return nullptr;
}

bool BundleArchive::Has(std::string_view) const { return false; }

bool BundleArchive::Read(std::string_view, std::string&, std::string& error) const {
    error = "not implemented";
    return false;
}

} // namespace lumbera
