/*
 * Opens a bundle, at once or through a worker, and makes its assets on demand. Both ways of
 * opening end in MakeBundle, which turns a BundleFile into an engine asset or logs why it could
 * not. A load by name finds an index entry by name and type, then goes through LoadEntry, which
 * keeps the state in the slot at the same position, and MakeEntry, which may call back into
 * LoadAsset for other assets of the bundle. Closing drops the archive, and a null archive is what
 * marks the bundle as closed.
 */
#include "engine/bundle/ResourceBundle.h"

#include "engine/assets/Sprite.h"
#include "engine/bundle/AssetFactory.h"
#include "engine/bundle/BundleFile.h"
#include "engine/scene/Engine.h"

#include <mutex>
#include <optional>
#include <set>

namespace lumbera {

namespace {
constexpr size_t kNone = size_t(-1);

std::string OpenFailure(const std::string& name, const std::string& path, const std::string& why) {
    return "Failed to open bundle '" + name + "' (" + path + "): " + why;
}

ResourceBundle* MakeBundle(Engine& engine, std::string name, const std::string& path, BundleFile file) {
    if (!file.error.empty()) {
        engine.GetLog().Error(OpenFailure(name, path, file.error));
        return nullptr;
    }
    return engine.CreateAsset<ResourceBundle>(std::move(name), path, std::move(file.archive), std::move(file.index));
}
} // namespace

struct ResourceBundle::Slot {
    Ref<Asset> asset;
    bool failed = false;
    bool making = false; // its load is under way (a template's asset reference may lead back to it)
};

ResourceBundle::ResourceBundle(Engine& engine, std::string name, std::string path,
                               std::unique_ptr<BundleArchive> archive, std::unique_ptr<BundleIndex> index)
    : Asset(engine, std::move(name)), path_(std::move(path)), archive_(std::move(archive)), index_(std::move(index)) {
    // With no index an empty one stands in, so the lookups can use index_ without a null test; the
    // slots below are sized from it.
    if (!index_) index_ = std::make_unique<BundleIndex>();
    slots_.resize(index_->assets.size());
}

// Defined here because the members' destructors need the complete Slot, BundleArchive and
// BundleIndex, which the header only declares.
ResourceBundle::~ResourceBundle() = default;

ResourceBundle* ResourceBundle::Open(Engine& engine, const std::string& path, std::string name) {
    return MakeBundle(engine, std::move(name), path, BundleFile::Read(path));
}

bool ResourceBundle::IsOpen() const { return archive_ != nullptr; }

size_t ResourceBundle::FindEntry(std::string_view name, const TypeInfo& type) const {
    for (size_t i = 0; i < index_->assets.size(); ++i) {
        const BundleIndexEntry& e = index_->assets[i];
        // The type is part of the match, so a name shared by entries of different kinds goes on to
        // the first one that fits.
        if (e.name == name && AssetKindType(e.kind).IsA(type)) return i;
    }
    return kNone;
}

Asset* ResourceBundle::LoadAsset(std::string_view name, const TypeInfo& type) {
    if (!IsOpen()) return nullptr;
    size_t i = FindEntry(name, type);
    return i == kNone ? nullptr : LoadEntry(i);
}

std::vector<Asset*> ResourceBundle::LoadAllAssets(const TypeInfo& type) {
    std::vector<Asset*> out;
    if (!IsOpen()) return out;
    for (size_t i = 0; i < index_->assets.size(); ++i)
        if (AssetKindType(index_->assets[i].kind).IsA(type))
            if (Asset* a = LoadEntry(i)) out.push_back(a);
    return out;
}

bool ResourceBundle::Contains(std::string_view name) const { return ContainsOfType(name, Asset::StaticType()); }

bool ResourceBundle::ContainsOfType(std::string_view name, const TypeInfo& type) const {
    return IsOpen() && FindEntry(name, type) != kNone;
}

std::vector<std::string> ResourceBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    // The views point at names inside index_, which does not change while the loop runs.
    std::set<std::string_view> seen;
    for (const BundleIndexEntry& e : index_->assets)
        if (seen.insert(e.name).second) names.push_back(e.name);
    return names;
}

Asset* ResourceBundle::LoadEntry(size_t index) {
    Slot& slot = slots_[index];
    // The Ref reads null once the asset has been destroyed, and the entry is then made again.
    if (Asset* loaded = slot.asset.Get()) return loaded;
    // When A's load asks for B and B asks for A again, the inner request for A gets null here
    // instead of recursing without end; A's own load carries on and can still succeed.
    if (slot.failed || slot.making) return nullptr;
    const BundleIndexEntry& e = index_->assets[index];
    std::string error;
    slot.making = true;
    Asset* made = MakeEntry(index, error);
    slot.making = false;
    // MakeEntry may have loaded other entries; slots_ does not grow, so the reference still holds.
    if (!made) {
        slot.failed = true;
        GetEngine().GetLog().Error(AssetOrigin{e.kind, e.name, "bundle '" + Name() + "'", e.file}.Failure(error));
        return nullptr;
    }
    slot.asset = made;
    return made;
}

Asset* ResourceBundle::MakeEntry(size_t index, std::string& error) {
    const BundleIndexEntry& e = index_->assets[index];
    if (e.kind == AssetKind::Sprite) {
        // Going through LoadAsset lets sprites cut from one texture share a single loaded object.
        // The cast holds because FindEntry returns only entries whose class is Texture or derives
        // from it.
        auto* texture = static_cast<Texture*>(LoadAsset(e.texture, Texture::StaticType()));
        if (!texture) {
            error = "its texture '" + e.texture + "' did not load";
            return nullptr;
        }
        return MakeSprite(GetEngine(), e.name, *texture, e.rect, e.pivot, e.border, error);
    }
    std::string bytes;
    if (!archive_->Read(e.file, bytes, error)) return nullptr;
    // The lookup holds a Ref instead of a bare this, so a copy kept after the bundle is destroyed
    // finds nothing rather than using a dead object.
    OwnAssetLookup own = [self = Ref<ResourceBundle>(this)](std::string_view name, const TypeInfo& type) {
        ResourceBundle* bundle = self.Get();
        return bundle ? bundle->LoadAsset(name, type) : nullptr;
    };
    return MakeFileAsset(GetEngine(), AssetOrigin{e.kind, e.name, "bundle '" + Name() + "'", e.file}, e.name,
                         std::move(bytes), error, own);
}

void ResourceBundle::Close(bool destroyLoaded) {
    if (!IsOpen()) return;
    if (destroyLoaded)
        for (Slot& slot : slots_)
            if (Asset* a = slot.asset.Get()) GetEngine().Destroy(a);
    // Runs after the loop above, which needs the slots to find the loaded assets. The number of
    // slots stays equal to the number of index entries.
    slots_.assign(slots_.size(), Slot{});
    archive_.reset();
    GetEngine().Destroy(this);
}

// Shared by the request and its worker job. The worker's read goes to `file` unless the main thread took the
// open over first (`taken`); `delivered` is the main thread's own: the job's end has come through the queue.
struct BundleOpenRequest::State {
    std::mutex mutex;
    std::optional<BundleFile> file;
    bool taken = false;
    bool delivered = false;
};

std::shared_ptr<BundleOpenRequest> ResourceBundle::OpenAsync(Engine& engine, std::string path, std::string name) {
    std::shared_ptr<BundleOpenRequest> request(new BundleOpenRequest(engine, std::move(path), std::move(name)));
    return request;
}

BundleOpenRequest::BundleOpenRequest(Engine& engine, std::string path, std::string name)
    : engine_(engine), path_(std::move(path)), name_(std::move(name)), state_(std::make_shared<State>()) {
    // Both lambdas own the shared state, and the job has its own copy of the path, so the request
    // may be destroyed while the job is waiting or running.
    engine_.RunInBackground(
        [state = state_, path = path_] {
            {
                std::lock_guard lock(state->mutex);
                if (state->taken) return;
            }
            // The read runs without the lock, so Result() and the destructor need not wait for it.
            // That is why taken is tested again afterwards: a result nobody will collect is
            // dropped.
            BundleFile file = BundleFile::Read(path);
            std::lock_guard lock(state->mutex);
            if (!state->taken) state->file = std::move(file);
        },
        [state = state_] { state->delivered = true; }, "bundle read");
}

BundleOpenRequest::~BundleOpenRequest() {
    std::lock_guard lock(state_->mutex);
    state_->taken = true;
}

bool BundleOpenRequest::IsDone() const { return taken_ || state_->delivered; }

ResourceBundle* BundleOpenRequest::Result() {
    if (!taken_) {
        // Set before the attempt, so a failed open is neither repeated nor logged again; later
        // calls find result_ empty and return null.
        taken_ = true;
        std::optional<BundleFile> file;
        {
            std::lock_guard lock(state_->mutex);
            state_->taken = true;
            // Takes the worker's read as soon as it is stored, even if delivered is not set yet.
            file.swap(state_->file);
        }
        // An empty file means the worker has not finished, so the read happens here and blocks the
        // caller. A worker's read that failed is not empty: it carries its error, which MakeBundle
        // logs.
        result_ = MakeBundle(engine_, name_, path_, file ? std::move(*file) : BundleFile::Read(path_));
    }
    return result_.Get();
}

} // namespace lumbera
