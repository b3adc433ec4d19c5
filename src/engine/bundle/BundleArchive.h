#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumbera {

// A zip archive open for reading (libzip). Opening reads the central directory; entries are read on demand.
// Touches nothing of the engine, so a worker thread may open one and hand it to the main thread.
class BundleArchive {
public:
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // Null with error ("file not found", "not a file", "empty file", "not a zip archive", "truncated or damaged
    // zip archive") on failure.
    static std::unique_ptr<BundleArchive> Open(const std::string& path, std::string& error);

    bool Has(std::string_view entry) const;
    // The whole entry; false with error ("no file 'x.png' in the archive", "damaged entry 'x.png'").
    bool Read(std::string_view entry, std::string& out, std::string& error) const;

private:
    struct Handle;
    explicit BundleArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

} // namespace lumbera
