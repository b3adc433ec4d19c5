/*
 * Turns a failed call of a bound member into a Lua error that tells the script's author what went
 * wrong and where. ArgError and its siblings find the running C function on the Lua stack, look up
 * its name in the state's Bindings and join location, member and complaint into one string for
 * Raise. Stack indices are translated to the script's view, so self is not counted as an argument.
 * PushCallException only leaves its text on the stack, because it runs inside a catch block.
 */
#include "script/binding/BindingErrors.h"

#include "engine/core/ObjectRegistry.h"
#include "engine/scene/Object.h"
#include "script/binding/BindingRegistry.h"
#include "script/state/ScriptState.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstring>

namespace lumbera::script {
namespace {

using FunctionName = Bindings::FunctionName;

// The bound member whose C function is running, if it is one.
const FunctionName* Running(lua_State* L) {
    lua_Debug ar;
    // Level 0 is the function running now; there is none outside a call. A Lua function or an
    // unregistered C function gives null too.
    if (!lua_getstack(L, 0, &ar)) return nullptr;
    lua_getinfo(L, "f", &ar);
    lua_CFunction fn = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    return fn ? Bindings::Of(L).NameOf(fn) : nullptr;
}

std::string Prefix(lua_State* L, const FunctionName* name) {
    std::string out = ScriptWhere(L);
    if (name) out += name->display + ": ";
    return out;
}

// The text starts with "Class.Member: " or "Class:Member: " for the running member.
bool NamesMember(std::string_view text, const FunctionName* name) {
    if (!name) return false;
    const std::string& display = name->display;
    // The 2 is for the ": " that must follow. With the display name Foo:Bar, "Foo.Bar: bad size"
    // matches and "Foo.Bars: bad size" does not.
    if (text.size() < display.size() + 2 || text.substr(display.size(), 2) != ": ") return false;
    for (size_t i = 0; i < display.size(); ++i) {
        const bool separator = (display[i] == '.' || display[i] == ':') && (text[i] == '.' || text[i] == ':');
        if (text[i] != display[i] && !separator) return false;
    }
    return true;
}

// A failure text of the running member with the prefix; classes that also serve C++ callers often name the
// member in their own messages already, and then it is not named twice.
std::string WithPrefix(lua_State* L, std::string_view text) {
    const FunctionName* name = Running(L);
    return (NamesMember(text, name) ? ScriptWhere(L) : Prefix(L, name)) + std::string(text);
}

bool IsSelf(const FunctionName* name, int idx) { return name && HasSelf(name->kind) && idx == 1; }

std::string Label(const FunctionName* name, int idx) {
    if (IsSelf(name, idx)) return "self";
    // A setter gets self at 1 and the value at 2, a static setter the value at 1; neither value is
    // an argument the script wrote in parentheses.
    if (idx < 0 ||
        (name && ((name->kind == CallKind::Setter && idx == 2) || (name->kind == CallKind::StaticSetter && idx == 1))))
        return "value";
    // Index 2 of a method is "argument 1", since self takes index 1; for a static function it
    // stays "argument 2".
    const int self = name && HasSelf(name->kind) ? 1 : 0;
    return "argument " + std::to_string(idx - self);
}

const char* ClassNameAt(lua_State* L, int idx) {
    if (const ObjectHandle* h = ToHandle(L, idx)) return h->cls->name.c_str();
    void* p = lua_touserdata(L, idx);
    // Light userdata also yields a pointer, so the type is checked, and the 16-byte minimum keeps
    // both words read below inside the block.
    if (p && lua_type(L, idx) == LUA_TUSERDATA && lua_objlen(L, idx) >= 2 * sizeof(uint64_t)) {
        const auto* words = static_cast<const uint64_t*>(p);
        if (words[0] == kValueMagic)
            if (const ClassInfo* c = Bindings::Of(L).FindValueClass(reinterpret_cast<const void*>(words[1])))
                return c->name.c_str();
    }
    return nullptr;
}

// What the script passed, for "got ...".
std::string Got(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TNONE:
        return "no value";
    case LUA_TNUMBER: {
        char text[32];
        std::snprintf(text, sizeof text, "number %.14g", lua_tonumber(L, idx));
        return text;
    }
    case LUA_TUSERDATA:
        if (const char* cls = ClassNameAt(L, idx)) return cls;
        return "userdata";
    default:
        return luaL_typename(L, idx);
    }
}

std::string WithArticle(std::string_view name) {
    const bool vowel = !name.empty() && std::strchr("AEIOUaeiou", name[0]);
    return (vowel ? "an " : "a ") + std::string(name);
}

[[noreturn]] void Raise(lua_State* L, const std::string& message) {
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    __builtin_unreachable();
}

} // namespace

std::string ScriptWhere(lua_State* L) {
    lua_Debug ar;
    // Level 0 is the bound C function. When a binding closure called it, level 1 is skipped and
    // level 2 is the script. The first other frame decides: if it has no current line, the result
    // is empty.
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (std::strcmp(ar.source, kBindingChunkName) == 0) continue;
        if (ar.currentline > 0) return std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
        break;
    }
    return {};
}

void ArgError(lua_State* L, int idx, const std::string& expected) {
    const FunctionName* name = Running(L);
    std::string message = Prefix(L, name) + Label(name, idx) + " must be " + expected + ", got " + Got(L, idx);
    // Writing obj.SetActive(true) puts true at index 1, where self belongs. A userdata of the
    // wrong class gets no hint.
    if (IsSelf(name, idx) && name->kind == CallKind::Method && !lua_isuserdata(L, idx))
        message += " (call methods with ':')";
    Raise(L, message);
}

// The rejected item must be on top of the stack, since Got reads it at -1; idx only labels the
// table.
void ItemError(lua_State* L, int idx, size_t item, const std::string& expected) {
    const FunctionName* name = Running(L);
    Raise(L, Prefix(L, name) + Label(name, idx) + " item " + std::to_string(item) + " must be " + expected + ", got " +
                 Got(L, -1));
}

void DeadObjectError(lua_State* L, int idx, const ObjectHandle& handle) {
    const FunctionName* name = Running(L);
    if (IsSelf(name, idx)) Raise(L, Prefix(L, name) + "attempt to use a destroyed " + handle.cls->name);
    Raise(L, Prefix(L, name) + Label(name, idx) + " is a destroyed " + handle.cls->name);
}

void OverloadError(lua_State* L, int firstArg) {
    const FunctionName* name = Running(L);
    std::string types;
    // Lists types, not values: for a method called with 5 and a Vector3, firstArg is 2 and the
    // text is "(number, Vector3)".
    for (int i = firstArg; i <= lua_gettop(L); ++i) {
        if (!types.empty()) types += ", ";
        const char* cls = lua_type(L, i) == LUA_TUSERDATA ? ClassNameAt(L, i) : nullptr;
        types += cls ? cls : luaL_typename(L, i);
    }
    Raise(L, Prefix(L, name) + "no overload takes " + (types.empty() ? "no arguments" : "(" + types + ")"));
}

void MemberError(lua_State* L, std::string_view message) { Raise(L, WithPrefix(L, message)); }

void PushCallException(lua_State* L, const char* what) {
    const std::string message = WithPrefix(L, what ? what : "unknown C++ exception");
    lua_pushlstring(L, message.data(), message.size());
}

void RethrowIfForeign() {
    // A Lua error unwinding through C++ frames is an exception without a C++ type; it must go on to Lua.
    if (!abi::__cxa_current_exception_type()) throw;
}

std::string ObjectKind(const TypeInfo& type) { return WithArticle(type.name); }

std::string ValueKind(lua_State* L, const void* valueKey) {
    const ClassInfo* c = Bindings::Of(L).FindValueClass(valueKey);
    return c ? WithArticle(c->name) : "a value of an unregistered class";
}

ScriptState& StateForCallback(lua_State* L, int idx) {
    ScriptState* state = ScriptState::From(L);
    // The caller gets a state that is open, or no return at all.
    if (!state || !state->IsOpen()) {
        const FunctionName* name = Running(L);
        Raise(L, Prefix(L, name) + Label(name, idx) + ": this script state cannot keep callbacks");
    }
    return *state;
}

// Expects the callback's result on top of the stack. The text carries no location or member name.
void CallbackResultError(lua_State* L, const std::string& expected) {
    Raise(L, "script callback returned " + Got(L, -1) + ", expected " + expected);
}

} // namespace lumbera::script
