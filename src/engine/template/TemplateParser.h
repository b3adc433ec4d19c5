#pragma once

#include "engine/template/TemplateNode.h"

#include <string_view>

namespace lumbera {

class ComponentRegistry;

// Reads a template file into a tree and checks it against the registered component types: every type known,
// every field known and of its kind, every reference naming an object (and component) of the template.
// Throws JsonError ("/children/0/components/1/fields/delayTime: expected a number") on the first problem.
TemplateNode ParseTemplate(const ComponentRegistry& types, std::string_view json);

} // namespace lumbera
