#pragma once

#include "engine/scene/FieldValue.h"

#include <string>
#include <vector>

namespace lumbera {

class Component;
class ComponentRegistry;

// Runs the calls a template connected to one event of owner, in order: each on its target component's method,
// with the call's fixed argument or else the event's value (monostate for an event without one). A target
// that is gone is skipped; a method that is not there or does not fit is skipped with one warning.
void InvokePersistentCalls(Component& owner, std::vector<PersistentCall> calls, const FieldValue& eventValue);

// Why a call cannot run on a component of that type, given what the event passes (None, Bool or Float); empty
// when it can. Templates check this when they are read.
std::string CheckPersistentCall(const ComponentRegistry& types, const std::string& componentType,
                                const PersistentCall& call, MethodArgKind eventArg);

} // namespace lumbera
