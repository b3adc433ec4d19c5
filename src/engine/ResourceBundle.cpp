/*
 * Ties a named asset to the archive and index it owns, and offers an open request that callers can
 * poll. The lookups find nothing here: they give null, false or empty lists.
 */
#include "engine/ResourceBundle.h"

#include "engine/BundleArchive.h"
#include "engine/BundleIndex.h"
#include "engine/Engine.h"

namespace lumbera {

struct ResourceBundle::Slot {
    Ref<Asset> asset;
    bool failed = false;
};

// The name comes before the path here, but after it in OpenAsync and BundleOpenRequest. Both are
// strings, so a swap would still compile.
ResourceBundle::ResourceBundle(Engine& engine, std::string name, std::string path,
                               std::unique_ptr<BundleArchive> archive, std::unique_ptr<BundleIndex> index)
    : Asset(engine, std::move(name)), path_(std::move(path)), archive_(std::move(archive)), index_(std::move(index)) {}

// Defined where BundleArchive and BundleIndex are complete types, which their unique_ptr members
// need for deletion.
ResourceBundle::~ResourceBundle() = default;

ResourceBundle* ResourceBundle::Open(Engine&, const std::string&, std::string) { return nullptr; }

// The request is done as soon as it is returned and its Result is null, so a waiter goes on at
// once and must check for null.
std::shared_ptr<BundleOpenRequest> ResourceBundle::OpenAsync(Engine& engine, std::string path, std::string name) {
    return std::shared_ptr<BundleOpenRequest>(new BundleOpenRequest(engine, std::move(path), std::move(name)));
}

bool ResourceBundle::IsOpen() const { return archive_ != nullptr; }
Asset* ResourceBundle::LoadAsset(std::string_view, const TypeInfo&) { return nullptr; }
std::vector<Asset*> ResourceBundle::LoadAllAssets(const TypeInfo&) { return {}; }
bool ResourceBundle::Contains(std::string_view) const { return false; }
std::vector<std::string> ResourceBundle::GetAllAssetNames() const { return {}; }
void ResourceBundle::Close(bool) {}
Asset* ResourceBundle::LoadEntry(size_t) { return nullptr; }

struct BundleOpenRequest::State {};

BundleOpenRequest::BundleOpenRequest(Engine& engine, std::string path, std::string name)
    : engine_(engine), path_(std::move(path)), name_(std::move(name)), state_(std::make_shared<State>()) {}
BundleOpenRequest::~BundleOpenRequest() = default;
bool BundleOpenRequest::IsDone() const { return true; }
ResourceBundle* BundleOpenRequest::Result() { return nullptr; }

} // namespace lumbera
