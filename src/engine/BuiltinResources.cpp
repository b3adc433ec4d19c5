/*
 * Stores the engine and the root folder, while both lookups find nothing: Load gives null and
 * LoadAll an empty list.
 */
#include "engine/BuiltinResources.h"

#include "engine/Engine.h"

namespace lumbera {

struct BuiltinResources::Candidate {};

void BuiltinResources::SetRoot(Engine& engine, std::filesystem::path root) {
    engine_ = &engine;
    root_ = std::move(root);
}

Asset* BuiltinResources::Load(std::string_view, const TypeInfo&) { return nullptr; }
std::vector<Asset*> BuiltinResources::LoadAll(std::string_view, const TypeInfo&) { return {}; }

} // namespace lumbera
