#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/FieldValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbera {

class Component;
class SceneObject;

// A named, typed field of a component: how templates fill it and Instantiate copies it.
struct FieldDescriptor {
    std::string name;
    std::function<FieldValue(const Component&)> get;
    std::function<void(Component&, const FieldValue&)> set;
    FieldKind kind = FieldKind::Any;
    // The class a reference field points at (null: any object); templates tell by it whether the field takes
    // an object of the template or an asset.
    const TypeInfo* refType = nullptr;
    MethodArgKind callArg = MethodArgKind::None; // PersistentCalls: what the event passes its methods
};

// A method templates may connect widget events to (see PersistentCall), by name.
struct MethodDescriptor {
    std::string name;
    MethodArgKind arg = MethodArgKind::None;
    // The argument is a bool, a double or an ObjectRefValue as arg says (ignored for None).
    std::function<void(Component&, const FieldValue&)> call;
};

struct ComponentType {
    const TypeInfo* type = nullptr;
    std::function<std::unique_ptr<Component>(SceneObject&)> create;
    std::vector<FieldDescriptor> fields;   // own fields and, flattened in, the registered base's
    std::vector<MethodDescriptor> methods; // the same for callable methods

    const MethodDescriptor* FindMethod(std::string_view name) const;
};

// Component types by name: the factory and the fields of each.
class ComponentRegistry {
public:
    template <class T>
    ComponentType& Register(std::vector<FieldDescriptor> fields = {}, std::vector<MethodDescriptor> methods = {}) {
        ComponentType t;
        t.type = &T::StaticType();
        t.create = [](SceneObject& owner) { return std::make_unique<T>(owner); };
        if (const ComponentType* base = Find(*T::StaticType().base)) {
            auto inherited = base->fields;
            inherited.insert(inherited.end(), fields.begin(), fields.end());
            fields = std::move(inherited);
            auto inheritedMethods = base->methods;
            inheritedMethods.insert(inheritedMethods.end(), methods.begin(), methods.end());
            methods = std::move(inheritedMethods);
        }
        t.fields = std::move(fields);
        t.methods = std::move(methods);
        return types_[t.type->name] = std::move(t);
    }
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(const TypeInfo& type) const;

private:
    std::unordered_map<std::string, ComponentType> types_;
};

} // namespace lumbera
