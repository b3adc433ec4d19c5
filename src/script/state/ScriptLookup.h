#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera::script {

// Where script files come from, in the order they are tried.
struct ScriptPaths {
    std::string luaResDir;  // downloaded scripts (the hot update writes here); empty: not used
    std::string builtinDir; // the package's built-in resources; a script N is the text at builtinDir + "/Lua/" + N
    std::vector<std::string> searchDirs; // added when a state starts
};

struct ScriptSource {
    std::string path;  // the file that held the script; errors name it
    std::string bytes; // the chunk, source or bytecode
};

// The file name a script name stands for: ".lua" appended unless it already ends with it.
std::string ScriptFileName(std::string_view name);
// The script name of a module as `require` names it: "a.b" is "a/b", unless it ends with ".lua".
std::string ModuleScriptName(std::string_view module);

// Finds script `name`: the download folder's copy (relative names only), then the built-in one, then each
// search directory. Nullopt when none holds it; *whyNot (when given) then says why in a few words.
std::optional<ScriptSource> FindScript(const ScriptPaths& paths, std::string_view name, std::string* whyNot = nullptr);

} // namespace lumbera::script
