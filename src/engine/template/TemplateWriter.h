#pragma once

#include <functional>
#include <string>

namespace lumbera {

class Asset;
class ComponentRegistry;
class SceneObject;

// Writes a scene object tree in the template file's form (see ObjectTemplate), so a tree built or changed at run
// time (a light map snapshot taken on the content side) can be stored and loaded as a template again. Every
// component of a registered type is written with every field; others are left out. References to objects of
// the tree become paths from its root (by name, so sibling names should differ); references to assets become
// {"asset": name}, with the bundle bundleOf gives unless that is empty (the template's own bundle); references
// leading out of the tree are written as null.
std::string WriteTemplate(const SceneObject& root, const ComponentRegistry& types,
                          const std::function<std::string(const Asset&)>& bundleOf = {});

} // namespace lumbera
