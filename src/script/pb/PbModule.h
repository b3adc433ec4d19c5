#pragma once

#include <lua.hpp>

namespace lumbera::script {

// Opens the "pb" module: protocol buffer messages to and from Lua tables over the types that scripts load as
// serialized FileDescriptorSets. Each Lua state that opens it gets its own type pool, released with the state.
//   pb.load(bytes) / pb.loadfile(path) -> true | false, message
//   pb.encode(type, table) -> bytes (raises an error that names the field)
//   pb.decode(type, bytes) -> table | nil, message
//   pb.enum(enumtype, name_or_number) -> the other, or nil
//   pb.type(name) -> ".full.Name", "message" | "enum", or nil
//   pb.clear()
int OpenPbModule(lua_State* L);

} // namespace lumbera::script
