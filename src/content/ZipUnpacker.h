#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Engine;

// A zip archive that cannot be read as a whole (not a zip, cut short).
struct ArchiveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An entry that was not written, and why.
struct UnpackFailure {
    std::string entry;
    std::string why;
};

struct UnpackOptions {
    // Entry name -> the name it is written under instead (relative to the directory, like the entry's), so a
    // caller can stage a file beside the one it replaces.
    std::map<std::string, std::string> renames;
    // When set, only entries of these names are written; the others are skipped (and logged), not failures.
    std::optional<std::set<std::string>> only;
};

// Every entry of a zip archive, in archive order, under `outputDir` (made when missing). An entry that cannot be
// written, or would land outside the directory (an absolute name, a ".." segment, a symbolic-link entry, a path
// through a symbolic link), is logged as "解压错误: <why>", skipped, and listed in the result. Entry names
// without the archive's UTF-8 flag are taken as UTF-8. Throws ArchiveError for data that is not a whole zip
// archive. Nothing at all for an empty output directory.
std::vector<UnpackFailure> UnpackZip(Engine& engine, std::string_view archive, const std::string& outputDir,
                                     const UnpackOptions& options = {});
// The same for an archive file, read from disk as it is unpacked (never whole in memory).
std::vector<UnpackFailure> UnpackZipFile(Engine& engine, const std::string& archivePath, const std::string& outputDir,
                                         const UnpackOptions& options = {});

} // namespace lumbera
