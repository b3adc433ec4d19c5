/*
 * Finds a file by walking its relative path one segment at a time: each match becomes the
 * directory searched for the next segment, and the first segment without a match ends the walk.
 */
#include "engine/bundle/PathNoCase.h"

#include "base/CaseFold.h"

namespace fs = std::filesystem;

namespace lumbera {

std::optional<fs::path> ChildNoCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return dir / name;
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string child = entry.path().filename().string();
        // Directory iteration order is unspecified, so the smallest name wins: for "login",
        // "LOGIN" beats "Login".
        if (EqualsNoCase(child, name) && (!found || child < found->filename().string())) found = entry.path();
    }
    return found;
}

std::optional<fs::path> FileNoCase(const fs::path& root, std::string_view relative) {
    fs::path at = root;
    std::error_code ec;
    while (!relative.empty()) {
        const size_t slash = relative.find('/');
        const std::string_view segment = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view{} : relative.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        auto next = ChildNoCase(at, segment);
        if (!next) return std::nullopt;
        at = std::move(*next);
    }
    // An empty path leaves at on root, which fails here when root is a directory.
    if (!fs::is_regular_file(at, ec)) return std::nullopt;
    return at;
}

} // namespace lumbera
