#pragma once

#include "engine/bundle/AssetKind.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// One asset file of a content folder.
struct ContentAssetFile {
    std::filesystem::path path; // CONTENT_DIR joined with the file's relative path, for reading and messages
    std::string fileName;       // the name inside the bundle archive
    ContentFile kind;
};

// A folder of the content that becomes one bundle.
struct ContentBundle {
    std::string name; // the folder's path below CONTENT_DIR, lower case, "/" separators: "ui/ui3dgunselect"
    std::filesystem::path folder;
    std::vector<ContentAssetFile> files; // sorted by file name
    std::filesystem::path depsFile;      // empty when the folder has no bundle.deps
};

// Walks a content folder: every folder that directly holds asset files (or a bundle.deps) is a bundle.
// Hidden files and folders are skipped; a file of no known kind is skipped with a warning through warn. The
// result is sorted by bundle name and the same for the same folder whatever order the file system lists.
// Throws PackError when folders cannot be listed, two folders fold to one bundle name, a bundle's file would
// be the folder of another ("ui" and "ui/login"), asset files sit directly in CONTENT_DIR, or a name is
// reserved for the manifest.
std::vector<ContentBundle> ScanContent(const std::filesystem::path& root,
                                       const std::function<void(const std::string&)>& warn);

// The file that lists a bundle folder's dependencies.
inline constexpr std::string_view kDependencyFileName = "bundle.deps";

} // namespace lumbera
