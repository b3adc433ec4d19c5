#include "script/state/ScriptValue.h"

#include "script/state/ScriptRef.h"

namespace lumbera::script {

// Defined by the binding layer: pushes the object's userdata, or nil for null.
void PushObject(lua_State* L, Object* object);

// Stand-in until the binding layer is linked in: objects cross as nil. Its strong definition replaces this one.
__attribute__((weak)) void PushObject(lua_State* L, Object* /*object*/) { lua_pushnil(L); }

void PushScriptValue(lua_State* L, const ScriptValue& value) {
    switch (value.index()) {
    case 0:
        lua_pushnil(L);
        break;
    case 1:
        lua_pushboolean(L, std::get<bool>(value));
        break;
    case 2:
        lua_pushnumber(L, std::get<double>(value));
        break;
    case 3: {
        const std::string& s = std::get<std::string>(value);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case 4:
        PushObject(L, std::get<Object*>(value));
        break;
    default:
        if (const ScriptRef* ref = std::get<ScriptRefArg>(value).ref)
            ref->Push(L);
        else
            lua_pushnil(L);
        break;
    }
}

ScriptValue ToScriptValue(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER:
        return lua_tonumber(L, idx);
    case LUA_TSTRING: {
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    default:
        return std::monostate{};
    }
}

bool IsTruthy(const ScriptValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return false;
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (Object* const* o = std::get_if<Object*>(&value)) return *o != nullptr; // null crosses as nil
    if (const ScriptRefArg* r = std::get_if<ScriptRefArg>(&value)) return r->ref && !r->ref->Absent();
    return true;
}

} // namespace lumbera::script
