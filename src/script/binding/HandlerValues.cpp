/*
 * Represents a handler value in Lua as a plain table: slots 1 to n hold the functions, and a
 * metatable shared by the type name carries the signature's address, the name and the operators.
 * Registration builds that metatable and gives it to the global constructor as an upvalue. The
 * operators settle which metatable the operands share, then build a fresh list and attach it. C++
 * reads a value into a vector and pushes one back by finding the metatable by name or, failing
 * that, by the registry entry of the signature, so a type must be registered in a state before
 * values can be pushed there.
 */
#include "script/binding/Handler.h"

#include "script/binding/BindingErrors.h"

#include <cassert>
#include <cstdlib>

namespace lumbera::script::detail {

namespace {

// Keys of the handler metatables' own fields (light userdata, so no script key can collide).
constexpr char kSignatureField = 0;
constexpr char kNameField = 0;
constexpr const char* kMetatablePrefix = "lumbera.handler:";

// The handler type's metatable of the value at idx pushed, or false with nothing pushed.
bool PushHandlerMetatable(lua_State* L, int idx) {
    // The type test comes first because strings and userdata can have metatables too.
    // lua_getmetatable pushes nothing when it returns 0, so this return leaves the stack as it
    // was.
    if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return false;
    lua_pushlightuserdata(L, const_cast<char*>(&kSignatureField));
    lua_rawget(L, -2);
    const bool handler = lua_islightuserdata(L, -1);
    // For a handler just the field's value goes and the metatable stays on top; otherwise the
    // metatable goes as well.
    lua_pop(L, handler ? 1 : 2);
    return handler;
}

// mt must be an absolute or pseudo index: the key is pushed before lua_rawget uses it, so -1 would
// name the key instead of the metatable. The same holds for NameOf.
const void* SignatureOf(lua_State* L, int mt) {
    lua_pushlightuserdata(L, const_cast<char*>(&kSignatureField));
    lua_rawget(L, mt);
    const void* signature = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return signature;
}

std::string NameOf(lua_State* L, int mt) {
    lua_pushlightuserdata(L, const_cast<char*>(&kNameField));
    lua_rawget(L, mt);
    std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return name;
}

// "a UIMessageBox_OnBtnClick handler", "number": an operand in error messages.
std::string Describe(lua_State* L, int idx) {
    if (PushHandlerMetatable(L, idx)) {
        std::string name = "a " + NameOf(L, lua_gettop(L)) + " handler";
        lua_pop(L, 1);
        return name;
    }
    return luaL_typename(L, idx);
}

[[noreturn]] void Fail(lua_State* L, const std::string& message) {
    const std::string text = ScriptWhere(L) + message;
    lua_pushlstring(L, text.data(), text.size());
    lua_error(L);
    std::abort(); // lua_error does not return
}

// Appends the functions of an operand (a handler value, a function, or nil; PushOperandsType has checked it)
// to the table at list.
void AppendOperand(lua_State* L, int idx, int list) {
    // Counting on from the list's present length lets Add call this twice on one list: after {a,
    // b}, an operand {c} lands in slot 3.
    int n = static_cast<int>(lua_objlen(L, list));
    if (lua_isfunction(L, idx)) {
        lua_pushvalue(L, idx);
        lua_rawseti(L, list, n + 1);
        return;
    }
    if (lua_type(L, idx) != LUA_TTABLE) return;
    const int items = static_cast<int>(lua_objlen(L, idx));
    for (int i = 1; i <= items; ++i) {
        lua_rawgeti(L, idx, i);
        lua_rawseti(L, list, ++n);
    }
}

// The metatable both operands of `+` or `-` share, pushed; a Lua error when they are of different handler
// types or one is neither a handler, a function nor nil.
void PushOperandsType(lua_State* L, const char* verb, const char* preposition) {
    auto refuse = [&] {
        Fail(L, std::string("cannot ") + verb + " " + Describe(L, 2) + " " + preposition + " " + Describe(L, 1));
    };
    int mt = 0;
    for (int idx = 1; idx <= 2; ++idx) {
        if (lua_isnil(L, idx) || lua_isfunction(L, idx)) continue;
        if (!PushHandlerMetatable(L, idx)) refuse();
        if (mt == 0) {
            mt = lua_gettop(L);
        } else {
            // Types are compared by metatable identity, so two names with one signature are
            // refused here although IsHandlerValue accepts both.
            if (!lua_rawequal(L, mt, -1)) refuse();
            lua_pop(L, 1);
        }
    }
    if (mt == 0) refuse();
}

// A new handler value of the metatable at mt with the functions of the list at list; nil when empty.
void PushValue(lua_State* L, int list, int mt) {
    if (lua_objlen(L, list) == 0) {
        lua_pushnil(L);
        return;
    }
    // The list table itself becomes the value, not a copy, so a caller must not go on using it as
    // a scratch list.
    lua_pushvalue(L, list);
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
}

int Add(lua_State* L) {
    lua_settop(L, 2);
    PushOperandsType(L, "add", "to");
    const int mt = lua_gettop(L);
    lua_newtable(L);
    const int list = lua_gettop(L);
    AppendOperand(L, 1, list);
    AppendOperand(L, 2, list);
    PushValue(L, list, mt);
    return 1;
}

int Subtract(lua_State* L) {
    lua_settop(L, 2);
    PushOperandsType(L, "remove", "from");
    const int mt = lua_gettop(L);
    lua_newtable(L);
    const int whole = lua_gettop(L);
    AppendOperand(L, 1, whole);
    lua_newtable(L);
    const int part = lua_gettop(L);
    AppendOperand(L, 2, part);
    const int n = static_cast<int>(lua_objlen(L, whole));
    const int m = static_cast<int>(lua_objlen(L, part));
    // The last run of the right side's functions, compared by identity.
    int at = 0;
    // Starts from the rightmost place where the run fits and stops at the first match: for {a, b,
    // a, b} minus {a, b}, n = 4 and m = 2, so start 3 matches and {a, b} remains. An empty right
    // side, or one longer than the left, never enters the loop.
    for (int start = n - m + 1; m > 0 && start >= 1 && at == 0; --start) {
        bool same = true;
        for (int i = 0; i < m && same; ++i) {
            lua_rawgeti(L, whole, start + i);
            lua_rawgeti(L, part, i + 1);
            same = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 2);
        }
        if (same) at = start;
    }
    // Without a match the left operand comes back as it is, so a plain function stays a plain
    // function and nil stays nil.
    if (at == 0) {
        lua_pushvalue(L, 1);
        return 1;
    }
    lua_newtable(L);
    const int rest = lua_gettop(L);
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        // Skips slots at to at + m - 1; k advances just for the kept functions, so the result has
        // no hole that would upset its length.
        if (i >= at && i < at + m) continue;
        lua_rawgeti(L, whole, i);
        lua_rawseti(L, rest, ++k);
    }
    PushValue(L, rest, mt);
    return 1;
}

int Construct(lua_State* L) {
    const int mt = lua_upvalueindex(1);
    if (!lua_isfunction(L, 1)) Fail(L, NameOf(L, mt) + ": argument 1 must be a function, got " + luaL_typename(L, 1));
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    return 1;
}

int Frozen(lua_State* L) {
    lua_settop(L, 1);
    Fail(L, Describe(L, 1) + " cannot be changed; combine handlers with + and -");
}

void PushMetatableNamed(lua_State* L, const std::string& name) {
    luaL_getmetatable(L, (kMetatablePrefix + name).c_str());
}

} // namespace

void RegisterHandlerType(lua_State* L, const char* name, const void* signature) {
    // On a repeated registration luaL_newmetatable returns 0 and pushes the existing metatable,
    // which is kept, so values made earlier still combine with new ones.
    if (luaL_newmetatable(L, (std::string(kMetatablePrefix) + name).c_str())) {
        lua_pushlightuserdata(L, const_cast<char*>(&kSignatureField));
        lua_pushlightuserdata(L, const_cast<void*>(signature));
        lua_rawset(L, -3);
        lua_pushlightuserdata(L, const_cast<char*>(&kNameField));
        lua_pushstring(L, name);
        lua_rawset(L, -3);
        lua_pushcfunction(L, &Add);
        lua_setfield(L, -2, "__add");
        lua_pushcfunction(L, &Subtract);
        lua_setfield(L, -2, "__sub");
        lua_pushcfunction(L, &Frozen);
        lua_setfield(L, -2, "__newindex");
        // With this field set, a script's getmetatable returns false and its setmetatable raises
        // an error; the C API calls here are not affected.
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    } else if (SignatureOf(L, lua_gettop(L)) != signature) {
        lua_pop(L, 1);
        luaL_error(L, "handler type %s is registered already with another signature", name);
    }
    // The first type of a signature stands for it where C++ hands back functions that came without a type.
    lua_pushlightuserdata(L, const_cast<void*>(signature));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool known = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!known) {
        lua_pushlightuserdata(L, const_cast<void*>(signature));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    // Takes the metatable left on the stack as its upvalue, and lua_setglobal pops the closure, so
    // registration leaves the stack balanced.
    lua_pushcclosure(L, &Construct, 1);
    lua_setglobal(L, name);
}

bool IsHandlerValue(lua_State* L, int idx, const void* signature) {
    if (lua_isnoneornil(L, idx) || lua_isfunction(L, idx)) return true;
    if (!PushHandlerMetatable(L, idx)) return false;
    const bool same = SignatureOf(L, lua_gettop(L)) == signature;
    lua_pop(L, 1);
    return same;
}

std::vector<ScriptFunction> ReadHandlerValue(lua_State* L, int idx, const void* signature, std::string& typeName) {
    idx = AbsIndex(L, idx);
    assert(IsHandlerValue(L, idx, signature));
    (void)signature;
    std::vector<ScriptFunction> functions;
    if (lua_isnoneornil(L, idx)) return functions;
    if (lua_isfunction(L, idx)) {
        functions.push_back(ScriptFunction::FromStack(L, idx));
        return functions;
    }
    PushHandlerMetatable(L, idx);
    typeName = NameOf(L, lua_gettop(L));
    lua_pop(L, 1);
    const int n = static_cast<int>(lua_objlen(L, idx));
    functions.reserve(n);
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        // Scripts can rawset into a handler value; anything but a function there is skipped.
        if (lua_isfunction(L, -1)) functions.push_back(ScriptFunction::FromStack(L, -1));
        lua_pop(L, 1);
    }
    return functions;
}

void PushHandlerValue(lua_State* L, const std::vector<ScriptFunction>& functions, const std::string& typeName,
                      const void* signature) {
    if (!typeName.empty()) PushMetatableNamed(L, typeName);
    // A type name unknown to this state gives nil and falls back to the signature's first type.
    // The emptiness test must come first: with no name nothing was pushed, and -1 would be some
    // other value.
    if (typeName.empty() || lua_isnil(L, -1)) {
        if (!typeName.empty()) lua_pop(L, 1);
        lua_pushlightuserdata(L, const_cast<void*>(signature));
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (lua_isnil(L, -1)) MemberError(L, "no handler type of this signature is registered in this script state");
    const int mt = lua_gettop(L);
    lua_createtable(L, static_cast<int>(functions.size()), 0);
    const int list = lua_gettop(L);
    int n = 0;
    for (const ScriptFunction& fn : functions) {
        fn.Push(L);
        if (lua_isnil(L, -1))
            lua_pop(L, 1); // its state is closed, or it belongs to another state
        else
            lua_rawseti(L, list, ++n);
    }
    PushValue(L, list, mt);
    // Moves the result into the metatable's slot and drops the list above it, so the call pushes
    // exactly one value: with mt = 5 and the list at 6, the result goes from 7 to 5.
    lua_replace(L, mt);
    lua_settop(L, mt);
}

std::string HandlerKind(lua_State* L, const void* signature) {
    lua_pushlightuserdata(L, const_cast<void*>(signature));
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string kind = lua_istable(L, -1) ? "a " + NameOf(L, lua_gettop(L)) + " handler, a function or nil"
                                          : "a handler, a function or nil";
    lua_pop(L, 1);
    return kind;
}

} // namespace lumbera::script::detail
