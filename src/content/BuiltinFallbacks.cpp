/*
 * Remembers the answers of BuiltinResources per path, type and kind of load. Load and LoadAll
 * first ask Kept and go to the resources only when it returns false, then store the new answer
 * over the old one.
 */
#include "content/BuiltinFallbacks.h"

#include "engine/bundle/BuiltinResources.h"

namespace lumbera {

// One lost object voids the whole answer. On false, out may be partly filled, so callers must not
// use it.
bool BuiltinFallbacks::Kept(const Key& key, std::vector<Asset*>& out) const {
    auto it = answers_.find(key);
    if (it == answers_.end()) return false;
    out.clear();
    for (const Ref<Asset>& ref : it->second) {
        Asset* asset = ref.Get();
        if (!asset || asset->IsDestroyPending()) return false;
        out.push_back(asset);
    }
    return true;
}

Asset* BuiltinFallbacks::Load(BuiltinResources& resources, std::string_view path, const TypeInfo& type) {
    Key key{std::string(path), &type, false};
    std::vector<Asset*> kept;
    // An empty kept answer means that nothing was found before, and is returned as null without a
    // new search.
    if (Kept(key, kept)) return kept.empty() ? nullptr : kept.front();
    Asset* found = resources.Load(path, type);
    answers_[std::move(key)] = found ? std::vector<Ref<Asset>>{found} : std::vector<Ref<Asset>>{};
    return found;
}

std::vector<Asset*> BuiltinFallbacks::LoadAll(BuiltinResources& resources, std::string_view path,
                                              const TypeInfo& type) {
    Key key{std::string(path), &type, true};
    std::vector<Asset*> found;
    if (Kept(key, found)) return found;
    found = resources.LoadAll(path, type);
    answers_[std::move(key)] = std::vector<Ref<Asset>>(found.begin(), found.end());
    return found;
}

} // namespace lumbera
