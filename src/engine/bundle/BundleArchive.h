#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumbera {

// A zip archive open for reading. Opening reads and checks the central directory once; entries are read on
// demand through one window of the file (small entries next to each other cost one read between them) and
// inflated with zlib, their sizes and checksums checked. Touches nothing of the engine, so a worker thread
// may open one and hand it to the main thread; one thread at a time.
class BundleArchive {
public:
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // Null with error ("file not found", "not a file", "empty file", "not a zip archive", "truncated or damaged
    // zip archive") on failure.
    static std::unique_ptr<BundleArchive> Open(const std::string& path, std::string& error);

    bool Has(std::string_view entry) const;
    // The whole entry; false with error ("no file 'x.png' in the archive", "damaged entry 'x.png': ...").
    bool Read(std::string_view entry, std::string& out, std::string& error) const;

private:
    struct State;
    explicit BundleArchive(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace lumbera
