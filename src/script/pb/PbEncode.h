#pragma once

#include <google/protobuf/message.h>
#include <lua.hpp>

#include <string>

namespace lumbera::script {

// Fills `message` from the Lua table at stack index `index`. Keys that name no field are ignored. False with a
// one-line reason that names the field (e.g. "field 'items[2].name': expected string, got number").
bool PbFillMessage(lua_State* L, int index, google::protobuf::Message& message, std::string& error);

} // namespace lumbera::script
