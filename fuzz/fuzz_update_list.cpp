// The update list and its signature from arbitrary bytes, as a client reads them from the update server.
// Checks: every entry has a non-empty digest and path without spaces or line breaks, no path is listed twice,
// writing the entries and reading them back gives the same entries, and an arbitrary signature text is never
// valid for the list.
#include "base/UpdateList.h"
#include "base/UpdateSignature.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Clean(const std::string& s) { return !s.empty() && s.find_first_of(" \r\n") == std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first "|" splits the input into a signature text and the list, so both get fuzzed.
    const size_t split = bytes.find('|');
    const std::string_view signature = split == std::string_view::npos ? std::string_view() : bytes.substr(0, split);
    const std::string_view list = split == std::string_view::npos ? bytes : bytes.substr(split + 1);

    const lumbera::UpdateList parsed = lumbera::ParseUpdateList(list);
    std::map<std::string, std::string> entries;
    std::set<std::string> paths;
    for (const auto& entry : parsed.entries) {
        Check(Clean(entry.path) && Clean(entry.digest));
        Check(paths.insert(entry.path).second);
        entries[entry.path] = entry.digest;
        Check(!lumbera::ZippedPath(entry.path).empty());
    }
    Check(parsed.version == lumbera::VersionHundredths(parsed.versionText));

    const lumbera::UpdateList again = lumbera::ParseUpdateList(lumbera::WriteUpdateList("1", entries));
    Check(again.entries.size() == entries.size());
    for (const auto& entry : again.entries) Check(entries.at(entry.path) == entry.digest);

    // A fixed key nobody holds the private half of: no input may pass as signed by it.
    static const std::string kKey = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    Check(!lumbera::VerifyUpdateList(kKey, list, signature));
    return 0;
}
