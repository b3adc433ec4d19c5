/*
 * Turns script and module names into file paths and reads the first match. FindScript refuses
 * unsuitable names, adds the extension, builds the candidate paths in order of preference and
 * reads the first one that is a regular file. Nothing is cached, so each lookup goes to the file
 * system again.
 */
#include "script/state/ScriptLookup.h"
#include "base/FileRead.h"

#include <cstring>
#include <filesystem>

namespace lumbera::script {
namespace {

constexpr std::string_view kLuaExt = ".lua";

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A ".." segment would let content reach files outside the script folders.
bool HasParentSegment(std::string_view name) {
    // Compares whole segments: "a/../b" is caught at its second segment, while "a..b" passes. The
    // <= also visits the empty segment after a trailing slash, where substr at size() is still
    // valid.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

bool IsFile(const std::string& path) {
    // With an error_code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<ScriptSource> ReadScript(std::string path, std::string* whyNot) {
    std::string reason;
    auto bytes = ReadWholeFile(path, &reason);
    if (!bytes) {
        if (whyNot) *whyNot = "cannot read '" + path + "': " + reason;
        return std::nullopt;
    }
    return ScriptSource{std::move(path), std::move(*bytes)};
}

std::string Join(std::string_view dir, std::string_view name) {
    std::string path(dir);
    path += '/';
    path += name;
    return path;
}

} // namespace

std::string ScriptFileName(std::string_view name) {
    std::string file(name);
    if (!EndsWith(name, kLuaExt)) file += kLuaExt;
    return file;
}

std::string ModuleScriptName(std::string_view module) {
    std::string name(module);
    // Converting the dots first would turn "a.b.lua" into "a/b/lua" and lose the extension.
    if (EndsWith(module, kLuaExt)) return name;
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

std::optional<ScriptSource> FindScript(const ScriptPaths& paths, std::string_view name, std::string* whyNot) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        if (whyNot) *whyNot = "not a valid script name";
        return std::nullopt;
    }
    if (HasParentSegment(name)) {
        if (whyNot) *whyNot = "the name leaves the script folders";
        return std::nullopt;
    }
    // Never empty here, because an empty name was refused above; front() below relies on that.
    const std::string file = ScriptFileName(name);

    std::vector<std::string> candidates;
    if (!paths.luaResDir.empty() && file.front() != '/') candidates.push_back(Join(paths.luaResDir, file));
    if (!paths.builtinDir.empty()) candidates.push_back(Join(paths.builtinDir + "/Lua", file));
    for (const std::string& dir : paths.searchDirs)
        if (!dir.empty()) candidates.push_back(Join(dir, file));

    // The first existing file decides: if reading it fails, the result is nullopt with the read
    // error, and later folders are not tried.
    for (std::string& path : candidates)
        if (IsFile(path)) return ReadScript(std::move(path), whyNot);
    if (whyNot) *whyNot = "file not found";
    return std::nullopt;
}

} // namespace lumbera::script
