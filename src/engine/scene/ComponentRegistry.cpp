#include "engine/scene/ComponentRegistry.h"

namespace lumbera {

const MethodDescriptor* ComponentType::FindMethod(std::string_view name) const {
    // The last of one name wins, so a derived type's method hides its base's.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(const TypeInfo& type) const {
    const ComponentType* t = Find(type.name);
    return t && t->type == &type ? t : nullptr;
}

} // namespace lumbera
