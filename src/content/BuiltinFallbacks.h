#pragma once

#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace lumbera {

class BuiltinResources;

// What the built-in resources answered for the bundles that could not be opened, so a load retried every
// frame does not scan the resource folder (and parse its sprite lists) each time. An answer of nothing is
// kept too; one whose objects were destroyed meanwhile is asked again. Clear() forgets everything.
class BuiltinFallbacks {
public:
    Asset* Load(BuiltinResources& resources, std::string_view path, const TypeInfo& type);
    std::vector<Asset*> LoadAll(BuiltinResources& resources, std::string_view path, const TypeInfo& type);
    void Clear() { answers_.clear(); }

private:
    using Key = std::tuple<std::string, const TypeInfo*, bool>; // (path, type, all of the folder)
    // The kept answer for key, or false when there is none (or one of its objects is gone).
    bool Kept(const Key& key, std::vector<Asset*>& out) const;

    std::map<Key, std::vector<Ref<Asset>>> answers_;
};

} // namespace lumbera
