#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// The update server's list file and its detached signature, below the platform's update folder.
inline constexpr std::string_view kUpdateListName = "md5files.txt";
inline constexpr std::string_view kUpdateSignatureName = "md5files.txt.sig";
// Folder of the zipped files below the platform's update folder.
inline constexpr std::string_view kZippedFilesFolder = "StreamingAssets/";

// A version text such as "1.05" in hundredths: trunc((value + 0.00001) * 100) in 32-bit floating point.
// Text that is not a decimal number (blanks around it are allowed) counts as 0.
int32_t VersionHundredths(std::string_view text);
// Whether `text` is a decimal number in the form VersionHundredths reads ("1.05", "2", "-0.5").
bool IsVersionText(std::string_view text);

struct UpdateListEntry {
    std::string path; // relative to the download folder, "/" as separator, no spaces
    std::string digest;
};

struct UpdateList {
    std::string versionText; // the first line, CR removed
    int32_t version = 0;     // its hundredths
    // In list order; a later entry for a path replaces the digest of the earlier one and keeps its place.
    std::vector<UpdateListEntry> entries;
};

// Reads a list: lines split at LF with CRs removed; line 1 the version; every other line that splits at
// single spaces into exactly two non-empty parts is "digest path". Other lines are ignored.
UpdateList ParseUpdateList(std::string_view text);

// The list as the client and the publisher write it: the version text and LF, then "digest path" LF for
// each entry in the map's (sorted) order.
std::string WriteUpdateList(std::string_view versionText, const std::map<std::string, std::string>& entries);

// Where the server keeps the zipped copy of a listed file, relative to the zipped-files folder: the part after
// the last dot of the file name becomes "zip" ("ui/a.bundle" -> "ui/a.zip"; "LICENSE" -> "LICENSE.zip").
std::string ZippedPath(std::string_view relativePath);

} // namespace lumbera
