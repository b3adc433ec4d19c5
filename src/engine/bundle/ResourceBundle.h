#pragma once

#include "engine/scene/Asset.h"
#include "engine/scene/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class BundleArchive;
class BundleOpenRequest;
struct BundleIndex;

// An open bundle file: a zip archive with a "bundle.json" index. The index is read when the bundle opens;
// assets are read and made on demand, each index entry at most once while the bundle is open (a loaded
// asset that was destroyed meanwhile is made afresh). The engine owns the bundle object like any asset.
//
// Bad content never throws: a load that fails returns null and writes one log line naming the bundle, the
// asset and the file, e.g. "Failed to load texture 'Icon' from bundle 'ui/login' (Icon.png): not a PNG or
// JPEG file", or for a template "Template 'Window' in bundle 'ui/login': /children/0/name: expected a string".
// A failed entry is not tried again while the bundle is open.
class ResourceBundle : public Asset {
    LUMBERA_TYPE(ResourceBundle, Asset)
public:
    // Use Open or OpenAsync; public for Engine::CreateAsset.
    ResourceBundle(Engine& engine, std::string name, std::string path, std::unique_ptr<BundleArchive> archive,
                   std::unique_ptr<BundleIndex> index);
    ~ResourceBundle() override;

    // Opens the file now. Null and one log line ("Failed to open bundle 'ui/login' (/path/ui/login): not a
    // zip archive") when the file is missing, not a zip, truncated, or has no valid bundle.json.
    static ResourceBundle* Open(Engine& engine, const std::string& path, std::string name);
    // Reads the file and its index on the engine's workers; the bundle object is made on the main thread when
    // the request's Result() is taken. See BundleOpenRequest. Throws MissingServiceError when the engine has
    // no workers.
    static std::shared_ptr<BundleOpenRequest> OpenAsync(Engine& engine, std::string path, std::string name);

    // The file it was opened from.
    const std::string& Path() const { return path_; }
    bool IsOpen() const;

    // The asset of that name whose class is type or derives from it (Asset::StaticType(): any; the first of
    // that name in index order). Null when there is none, the load failed, or the bundle is closed.
    Asset* LoadAsset(std::string_view name, const TypeInfo& type);
    template <class T> T* LoadAsset(std::string_view name) { return static_cast<T*>(LoadAsset(name, T::StaticType())); }
    // Every asset of the type, in index order (failed ones left out).
    std::vector<Asset*> LoadAllAssets(const TypeInfo& type);
    template <class T> std::vector<T*> LoadAllAssets() {
        std::vector<T*> out;
        for (Asset* a : LoadAllAssets(T::StaticType())) out.push_back(static_cast<T*>(a));
        return out;
    }
    bool Contains(std::string_view name) const;
    // Whether it holds an asset of that name whose class is type or derives from it.
    bool ContainsOfType(std::string_view name, const TypeInfo& type) const;
    // Asset names in index order; a name shared by several types appears once.
    std::vector<std::string> GetAllAssetNames() const;

    // Closes the file. With destroyLoaded the assets loaded from it are destroyed (at the end of the frame);
    // without, they stay and belong to whoever keeps them. Either way the bundle object itself is destroyed
    // (at the end of the frame: its Refs read absent after that) and loads return null from now on.
    // Calling it again does nothing.
    void Close(bool destroyLoaded);

private:
    struct Slot; // one index entry's load state
    Asset* LoadEntry(size_t index);
    Asset* MakeEntry(size_t index, std::string& error);
    // The first entry of that name whose class is type or derives from it; npos when none.
    size_t FindEntry(std::string_view name, const TypeInfo& type) const;

    std::string path_;
    std::unique_ptr<BundleArchive> archive_;
    std::unique_ptr<BundleIndex> index_;
    std::vector<Slot> slots_;
};

// An asynchronous open in flight. The worker only reads the file and parses the zip directory and the index;
// nothing of the engine is touched off the main thread. It is done once the worker's result has reached the
// main thread (through the main-thread queue, at the start of a frame). Keep it no longer than its engine.
class BundleOpenRequest {
public:
    ~BundleOpenRequest(); // a read that has not started is not made
    BundleOpenRequest(const BundleOpenRequest&) = delete;
    BundleOpenRequest& operator=(const BundleOpenRequest&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    // Whether the worker's result has arrived (or the result was already taken). Cheap; poll it once per frame.
    bool IsDone() const;
    // Main thread only. Makes the bundle object (once; later calls return the same object while it lives)
    // from the worker's read, or, when that has not finished, from a read of its own now. Null, with one log
    // line the first time, on failure.
    ResourceBundle* Result();

private:
    friend class ResourceBundle;
    struct State;
    BundleOpenRequest(Engine& engine, std::string path, std::string name);

    Engine& engine_;
    std::string path_;
    std::string name_;
    std::shared_ptr<State> state_;
    bool taken_ = false;
    Ref<ResourceBundle> result_;
};

} // namespace lumbera
