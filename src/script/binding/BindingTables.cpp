#include "script/binding/BindingTables.h"

#include "engine/core/ObjectRegistry.h"
#include "engine/scene/Object.h"
#include "script/binding/BindingErrors.h"
#include "script/state/StackGuard.h"

#include <cstring>
#include <string>

namespace lumbera::script {
namespace {

// Member lookup of instances: methods first (the common case), then properties, then the error. LuaJIT
// compiles this into the caller's trace, so a method call costs one table lookup more than a plain
// method table would.
const char kInstanceIndex[] = R"(local methods, getters, missing = ...
return function(self, key)
  local m = methods[key]
  if m ~= nil then return m end
  local g = getters[key]
  if g ~= nil then return g(self) end
  return missing(self, key)
end)";

const char kInstanceNewIndex[] = R"(local setters, missing = ...
return function(self, key, value)
  local s = setters[key]
  if s ~= nil then return s(self, value) end
  return missing(self, key, value)
end)";

const char kStaticIndex[] = R"(local getters, missing = ...
return function(t, key)
  local g = getters[key]
  if g ~= nil then return g() end
  return missing(t, key)
end)";

const char kStaticNewIndex[] = R"(local setters, missing = ...
return function(t, key, value)
  local s = setters[key]
  if s ~= nil then return s(value) end
  return missing(t, key, value)
end)";

void PushScriptWhere(lua_State* L) {
    const std::string where = ScriptWhere(L);
    lua_pushlstring(L, where.data(), where.size());
}

void PushKey(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING)
        lua_pushfstring(L, "'%s'", lua_tostring(L, idx));
    else
        lua_pushfstring(L, "[%s]", luaL_typename(L, idx));
}

// Upvalues: class name, the phrase before the key (" has no member ", " has no static member ").
int MissingKey(lua_State* L) {
    PushScriptWhere(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    PushKey(L, 2);
    lua_concat(L, 4);
    return lua_error(L);
}

bool InTable(lua_State* L, int tableIdx, int keyIdx) {
    if (!lua_istable(L, tableIdx)) return false;
    lua_pushvalue(L, keyIdx);
    lua_rawget(L, tableIdx);
    const bool found = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return found;
}

// Upvalues: class name, getters, methods (nil for static members), the phrase before the key
// (" has no property ", " has no static property ").
int MissingSetter(lua_State* L) {
    PushScriptWhere(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    if (InTable(L, lua_upvalueindex(2), 2))
        lua_pushfstring(L, ".%s is read-only", lua_tostring(L, 2));
    else if (InTable(L, lua_upvalueindex(3), 2))
        lua_pushfstring(L, ":%s is a method and cannot be assigned", lua_tostring(L, 2));
    else {
        lua_pushvalue(L, lua_upvalueindex(4));
        PushKey(L, 2);
        lua_concat(L, 2);
    }
    lua_concat(L, 3);
    return lua_error(L);
}

// Two handles of one object are one userdata while either is referenced; this also holds when a handle was
// dropped and the object pushed again.
int ObjectEq(lua_State* L) {
    const ObjectHandle* a = ToHandle(L, 1);
    const ObjectHandle* b = ToHandle(L, 2);
    lua_pushboolean(L, a && b && a->registry == b->registry && a->id == b->id);
    return 1;
}

int ObjectToString(lua_State* L) {
    const ObjectHandle* h = ToHandle(L, 1);
    if (!h) return luaL_error(L, "bad object");
    const Object* o = h->registry->Resolve(h->id);
    if (!o || o->IsDestroyed())
        lua_pushfstring(L, "%s (destroyed)", h->cls->name.c_str());
    else
        lua_pushfstring(L, "%s (%d:%d)", h->cls->name.c_str(), int(h->id.slot), int(h->id.version));
    return 1;
}

// Pushes the closure that the chunk returns for the n upvalue values on top of the stack (which it takes).
void MakeClosure(lua_State* L, const char* source, int n) {
    if (luaL_loadbuffer(L, source, std::strlen(source), kBindingChunkName) != 0) lua_error(L);
    lua_insert(L, -n - 1);
    lua_call(L, n, 1);
}

int NewTableRef(lua_State* L) {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

} // namespace

void CreateClassTables(lua_State* L, ClassInfo& cls) {
    StackGuard guard(L);
    cls.methods = NewTableRef(L);
    cls.getters = NewTableRef(L);
    cls.setters = NewTableRef(L);
    cls.staticGetters = NewTableRef(L);
    cls.staticSetters = NewTableRef(L);

    lua_newtable(L); // metatable
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.getters);
    lua_pushlstring(L, cls.name.data(), cls.name.size());
    lua_pushliteral(L, " has no member ");
    lua_pushcclosure(L, MissingKey, 2);
    MakeClosure(L, kInstanceIndex, 3);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.setters);
    lua_pushlstring(L, cls.name.data(), cls.name.size());
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.getters);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.methods);
    lua_pushliteral(L, " has no property ");
    lua_pushcclosure(L, MissingSetter, 4);
    MakeClosure(L, kInstanceNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    if (cls.type) {
        lua_pushcfunction(L, ObjectEq);
        lua_setfield(L, -2, "__eq");
        lua_pushcfunction(L, ObjectToString);
        lua_setfield(L, -2, "__tostring");
    }
    cls.metatable = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L); // class table
    lua_createtable(L, 0, 2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.staticGetters);
    lua_pushlstring(L, cls.name.data(), cls.name.size());
    lua_pushliteral(L, " has no static member ");
    lua_pushcclosure(L, MissingKey, 2);
    MakeClosure(L, kStaticIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.staticSetters);
    lua_pushlstring(L, cls.name.data(), cls.name.size());
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.staticGetters);
    lua_pushnil(L);
    lua_pushliteral(L, " has no static property ");
    lua_pushcclosure(L, MissingSetter, 4);
    MakeClosure(L, kStaticNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    cls.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
}

} // namespace lumbera::script
