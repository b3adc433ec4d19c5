#pragma once

#include <google/protobuf/message.h>
#include <lua.hpp>

namespace lumbera::script {

// Pushes a table with the message's fields: singular scalars always (their value, or the declared default /
// zero when absent), sub-messages and oneof members when set, repeated fields and maps as (maybe empty)
// tables. Enums come as names (a number the enum does not declare stays a number); 64-bit integers beyond
// 2^53 as decimal strings.
void PbPushMessage(lua_State* L, const google::protobuf::Message& message);

} // namespace lumbera::script
