#pragma once

#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleIndex.h"

#include <memory>
#include <string>

namespace lumbera {

// A bundle file read as far as opening goes: the archive's directory and the parsed index. Touches nothing
// of the engine, so the asynchronous open runs it on a worker thread.
struct BundleFile {
    std::unique_ptr<BundleArchive> archive;
    std::unique_ptr<BundleIndex> index;
    std::string error; // why it could not be opened; empty on success

    static BundleFile Read(const std::string& path);
};

} // namespace lumbera
