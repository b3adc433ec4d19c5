/*
 * Holds a template's origin and node tree as a named asset. Parse gives null with an error text
 * and Instantiate gives null, so callers must check the result.
 */
#include "engine/ObjectTemplate.h"

namespace lumbera {

ObjectTemplate::ObjectTemplate(Engine& engine, std::string name, std::string origin, TemplateNode root)
    : Asset(engine, std::move(name)), origin_(std::move(origin)), root_(std::move(root)) {}

ObjectTemplate* ObjectTemplate::Parse(Engine&, std::string, std::string, std::string_view, std::string& error) {
    error = "not implemented";
    return nullptr;
}

SceneObject* ObjectTemplate::Instantiate(SceneObject*) const { return nullptr; }

} // namespace lumbera
