/*
 * Exposes protobuf types and messages to Lua as a table of functions. OpenPbModule builds one
 * PbTypes inside a Lua userdata and gives it to each function as an upvalue, so types registered
 * by load or loadfile are what encode, decode, enum and type look up, until clear drops them.
 * Encode goes from a type name through a new message and PbFillMessage to bytes; Decode parses
 * bytes and leaves the table to PbPushMessage. A failed load or decode is returned as a value with
 * a message, while a failed encode raises a Lua error.
 */
#include "script/pb/PbModule.h"
#include "base/FileRead.h"

#include "script/pb/PbDecode.h"
#include "script/pb/PbEncode.h"
#include "script/pb/PbTypes.h"

#include <google/protobuf/stubs/logging.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumbera::script {
namespace {

constexpr const char* kTypesMeta = "lumbera.pb.types";

// Every function of the module has the state's PbTypes userdata as its upvalue.
PbTypes& Types(lua_State* L) { return *static_cast<PbTypes*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Lua owns the userdata's memory and frees it after __gc, so only the destructor runs here.
int CollectTypes(lua_State* L) {
    std::destroy_at(static_cast<PbTypes*>(lua_touserdata(L, 1)));
    return 0;
}

// The view points into the Lua string and is good only while that string stays on the stack. A
// number is accepted and turned into a string in place; other types raise.
std::string_view CheckView(lua_State* L, int index) {
    size_t n = 0;
    const char* s = luaL_checklstring(L, index, &n);
    return {s, n};
}

int PushFailure(lua_State* L, const std::string& message) {
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

int PushLoadResult(lua_State* L, bool ok, const std::string& error) {
    if (ok) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
}

int Load(lua_State* L) {
    const std::string_view bytes = CheckView(L, 1);
    std::string error;
    const bool ok = Types(L).Load(bytes, error);
    return PushLoadResult(L, ok, error);
}

int LoadFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    bool ok = false;
    std::string error;
    {
        auto bytes = ReadWholeFile(path);
        if (!bytes) {
            error = std::string("cannot load '") + path + "': cannot open the file";
        } else {
            ok = Types(L).Load(*bytes, error);
            if (!ok) error = std::string("'") + path + "': " + error;
        }
    }
    return PushLoadResult(L, ok, error);
}

// Raises the error only after every C++ object of the call is gone.
int Encode(lua_State* L) {
    const std::string_view name = CheckView(L, 1);
    // Argument errors leave through Lua, so both checks come before the first C++ object that
    // needs a destructor.
    luaL_checkany(L, 2);
    bool ok = false;
    {
        const auto* type = Types(L).FindMessage(name);
        std::string error;
        if (!type) {
            error = "unknown message type '" + std::string(name) + "'";
        } else {
            std::unique_ptr<google::protobuf::Message> message(Types(L).Prototype(type).New());
            ok = PbFillMessage(L, 2, *message, error);
            if (ok) {
                // proto2 strings may hold any bytes; the serializer would still log each one that is not UTF-8.
                std::string bytes;
                {
                    const google::protobuf::LogSilencer quiet;
                    bytes = message->SerializePartialAsString();
                }
                lua_pushlstring(L, bytes.data(), bytes.size());
            } else {
                error = type->full_name() + ": " + error;
            }
        }
        if (!ok) {
            error = "pb.encode " + error;
            lua_pushlstring(L, error.data(), error.size());
        }
    }
    return ok ? 1 : lua_error(L);
}

int Decode(lua_State* L) {
    const std::string_view name = CheckView(L, 1);
    const auto* type = Types(L).FindMessage(name);
    if (!type) return PushFailure(L, "pb.decode: unknown message type '" + std::string(name) + "'");
    // Tested by type because CheckView would accept a number; a missing argument is reported as
    // "no value".
    if (lua_type(L, 2) != LUA_TSTRING) {
        return PushFailure(L, "pb.decode " + type->full_name() + ": expected a string of bytes, got " +
                                  luaL_typename(L, 2));
    }
    const std::string_view bytes = CheckView(L, 2);
    // ParsePartialFromArray takes its size as an int, so a longer input must be refused before the
    // cast.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        return PushFailure(L, "pb.decode " + type->full_name() + ": more than 2 GiB of bytes");
    }
    std::unique_ptr<google::protobuf::Message> message(Types(L).Prototype(type).New());
    // Partial: a missing required field is the sender's business; it reads as its default.
    // The parser logs bad UTF-8 to stderr by itself; the nil and message returned already say it failed.
    bool parsed = false;
    {
        const google::protobuf::LogSilencer quiet;
        parsed = message->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()));
    }
    if (!parsed) {
        return PushFailure(L, "pb.decode " + type->full_name() + ": malformed or truncated wire data (" +
                                  std::to_string(bytes.size()) + " bytes)");
    }
    PbPushMessage(L, *message);
    return 1;
}

int Enum(lua_State* L) {
    const auto* type = Types(L).FindEnum(CheckView(L, 1));
    if (!type) {
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const lua_Number n = lua_tonumber(L, 2);
        // The range comes first, since casting a double outside int32_t is undefined; NaN fails it
        // as well. 2.5 passes the range but differs from its cast 2 and gives nil.
        const bool isInt = n >= INT32_MIN && n <= INT32_MAX && n == static_cast<int32_t>(n);
        const auto* value = isInt ? type->FindValueByNumber(static_cast<int32_t>(n)) : nullptr;
        value ? (void)lua_pushlstring(L, value->name().data(), value->name().size()) : lua_pushnil(L);
    } else {
        const auto* value = type->FindValueByName(std::string(CheckView(L, 2)));
        value ? lua_pushnumber(L, value->number()) : lua_pushnil(L);
    }
    return 1;
}

int Type(lua_State* L) {
    const std::string_view name = CheckView(L, 1);
    const std::string* fullName = nullptr;
    const char* kind = nullptr;
    if (const auto* message = Types(L).FindMessage(name)) {
        fullName = &message->full_name(), kind = "message";
    } else if (const auto* type = Types(L).FindEnum(name)) {
        fullName = &type->full_name(), kind = "enum";
    }
    if (!fullName) {
        lua_pushnil(L);
        return 1;
    }
    // With the leading dot the name can be passed back as a type name here, as lookups ignore the
    // dot.
    lua_pushstring(L, ("." + *fullName).c_str());
    lua_pushstring(L, kind);
    return 2;
}

// Destroys every descriptor handed out so far; the functions here look types up anew in each call
// and keep none.
int Clear(lua_State* L) {
    Types(L).Clear();
    return 0;
}

constexpr luaL_Reg kFunctions[] = {
    {"load", Load}, {"loadfile", LoadFile}, {"encode", Encode}, {"decode", Decode},
    {"enum", Enum}, {"type", Type},         {"clear", Clear},   {nullptr, nullptr},
};

} // namespace

int OpenPbModule(lua_State* L) {
    lua_newtable(L);
    std::construct_at(static_cast<PbTypes*>(lua_newuserdata(L, sizeof(PbTypes))));
    // False when this state already has the metatable; it is pushed either way, so __gc is set
    // once and lua_setmetatable finds it on top.
    if (luaL_newmetatable(L, kTypesMeta)) {
        lua_pushcfunction(L, CollectTypes);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    for (const luaL_Reg* f = kFunctions; f->name; ++f) {
        // Each closure takes a copy of the userdata as its upvalue, which keeps the PbTypes alive
        // after the pop below, for as long as one of the functions is reachable.
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -3, f->name);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace lumbera::script
