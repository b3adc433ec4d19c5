#pragma once

#include "script/binding/BindingRegistry.h"

#include <lua.hpp>

namespace lumbera::script {

// Makes the Lua tables of a class and records their references in it: the method, getter and setter tables,
// the metatable whose __index/__newindex closures look in them (and name the class and key when they miss),
// and the class table of static members with its own lookup closures.
void CreateClassTables(lua_State* L, ClassInfo& cls);

} // namespace lumbera::script
