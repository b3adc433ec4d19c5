#pragma once

// The binding layer: declarative registration of C++ classes for scripts (Class<T>) and the conversions of
// values between C++ and the Lua stack.
#include "script/binding/BindingClass.h"
#include "script/binding/BindingRegistry.h"
#include "script/binding/Handler.h"
#include "script/binding/Stack.h"
#include "script/binding/StackFunction.h"
#include "script/binding/StackObject.h"
#include "script/binding/StackValue.h"

namespace lumbera {
class Object;
}

namespace lumbera::script {

// Pushes the object's one userdata (the same one while scripts hold it, so identity and == hold); nil for
// null or a destroyed object. A userdata no script holds any more is collected, and the next push makes a
// new one: no script can tell, as nothing is left that could be compared with the old one.
void PushObject(lua_State* L, Object* object);

} // namespace lumbera::script
