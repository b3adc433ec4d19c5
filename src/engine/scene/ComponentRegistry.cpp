#include "engine/scene/ComponentRegistry.h"

namespace lumbera {

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(const TypeInfo& type) const {
    const ComponentType* t = Find(type.name);
    return t && t->type == &type ? t : nullptr;
}

} // namespace lumbera
