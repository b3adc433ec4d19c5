#pragma once

#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace lumbera {

class Engine;

// The package's built-in resources: a folder (the package's Resources/) whose files are addressed by path
// without extension, with the same file kinds as a content folder ("UI/Window" → UI/Window.template.json;
// "UI/Icon" → the texture UI/Icon.png, and as a Sprite the sprite of that image). One per engine:
//     engine.Singleton<BuiltinResources>().SetRoot(packageDir / "Resources");
// Paths compare without case (the resource manager asks with lower-cased bundle names); an exact match wins.
// Loaded assets are cached per (path, type) while they live; a failed load gives null and one log line.
class BuiltinResources {
public:
    explicit BuiltinResources(Engine& engine);
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& Root() const { return root_; }

    // The resource at the path whose class is type or derives from it (Asset::StaticType(): any, the first
    // in the order template, texture, sprite, text, bytes, audio, font). Null when there is none or no root is set.
    Asset* Load(std::string_view path, const TypeInfo& type);
    template <class T> T* Load(std::string_view path) { return static_cast<T*>(Load(path, T::StaticType())); }
    // Every resource of the type in the folder and its subfolders ("" the whole root), sorted by path; when
    // the path names a file, that file's resources too (the sprites of an image).
    std::vector<Asset*> LoadAll(std::string_view folder, const TypeInfo& type);
    template <class T> std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (Asset* a : LoadAll(folder, T::StaticType())) out.push_back(static_cast<T*>(a));
        return out;
    }
    // How many loads have looked into the folder so far (each Load and LoadAll reads it), for tests and tools.
    size_t FolderScans() const { return scans_; }

private:
    struct Candidate;
    using Key = std::tuple<std::string, int, std::string>; // (file below the root, kind, asset name)
    Asset* LoadCandidate(const Candidate& candidate);
    Asset* MakeCandidate(const Candidate& candidate, std::string& error);

    Engine* const engine_;
    std::filesystem::path root_;
    std::map<Key, Ref<Asset>> cache_;
    std::set<Key> failed_; // tried and failed; not tried again
    std::set<Key> making_; // loads under way
    size_t scans_ = 0;
};

} // namespace lumbera
