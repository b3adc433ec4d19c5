/*
 * Reads and writes the text list that pairs file paths with digests under a version line, and
 * derives the zip path of a listed file. ParseUpdateList cuts the text into lines, turns the first
 * into a number through VersionHundredths and splits the others with SplitAtSpaces. The functions
 * share no state; the views the helpers return point into the caller's text, which must outlive
 * them.
 */
#include "base/UpdateList.h"

#include <cctype>
#include <cmath>
#include <unordered_map>

namespace lumbera {
namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string WithoutCr(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r') out.push_back(c);
    return out;
}

// Splits at single spaces as a plain split does: "a  b" gives three parts, one of them empty.
std::vector<std::string_view> SplitAtSpaces(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t space = line.find(' ', start);
        parts.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) return parts;
        start = space + 1;
    }
}

} // namespace

bool IsVersionText(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    size_t digits = 0, points = 0;
    for (char c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else {
            return false;
        }
    }
    // The limit counts leading zeros too and keeps the value below 1e30, within float range;
    // needing one digit rejects "", "-" and ".".
    return digits > 0 && digits <= 30;
}

int32_t VersionHundredths(std::string_view text) {
    if (!IsVersionText(text)) return 0;
    std::string number(TrimBlanks(text));
    float value = std::strtof(number.c_str(), nullptr);
    // The small addition offsets decimals that float stores slightly low: 1.05 is held as about
    // 1.04999995, which times 100 would truncate to 104; with it, 105.001 gives 105.
    float hundredths = (value + 0.00001f) * 100.0f;
    // Out of range of the result: the version is not a usable number.
    if (!std::isfinite(hundredths) || std::fabs(hundredths) >= 2147483520.0f) return 0;
    return static_cast<int32_t>(hundredths);
}

UpdateList ParseUpdateList(std::string_view text) {
    UpdateList list;
    std::unordered_map<std::string, size_t> positions;
    size_t start = 0;
    bool first = true;
    // With <= an empty text still gets one pass, which leaves an empty versionText and version 0.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line =
            WithoutCr(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (first) {
            list.versionText = line;
            list.version = VersionHundredths(line);
            first = false;
        } else if (!line.empty()) {
            auto parts = SplitAtSpaces(line);
            if (parts.size() == 2 && !parts[0].empty() && !parts[1].empty()) {
                std::string path(parts[1]);
                // The map holds indexes because entries move as the vector grows. Lines "a x", "b
                // y", "c x" give x with c, then y with b.
                auto [it, added] = positions.emplace(path, list.entries.size());
                if (added)
                    list.entries.push_back({std::move(path), std::string(parts[0])});
                else
                    list.entries[it->second].digest = std::string(parts[0]);
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return list;
}

std::string WriteUpdateList(std::string_view versionText, const std::map<std::string, std::string>& entries) {
    std::string out(versionText);
    out += '\n';
    // A path with a space or an empty digest would make a line that ParseUpdateList skips.
    for (const auto& [path, digest] : entries) {
        out += digest;
        out += ' ';
        out += path;
        out += '\n';
    }
    return out;
}

std::string ZippedPath(std::string_view relativePath) {
    size_t slash = relativePath.rfind('/');
    size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = relativePath.rfind('.');
    // A dot before the name belongs to a folder: "v1.2/LICENSE" has its last dot at 2 and its name
    // at 5, so ".zip" is appended.
    if (dot == std::string_view::npos || dot < nameStart) return std::string(relativePath) + ".zip";
    return std::string(relativePath.substr(0, dot)) + ".zip";
}

} // namespace lumbera
