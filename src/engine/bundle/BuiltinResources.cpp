/*
 * Finds assets by path and type in a folder tree on disk and makes them on demand. Load and
 * LoadAll resolve the folder, let CollectIn list a candidate for each asset its files can give,
 * and pass those of the wanted type to LoadCandidate. That method keeps finished, failed and
 * unfinished work apart under one kind of key and leaves the making to MakeCandidate, which may
 * come back for a sprite's texture or a template's references. Until SetRoot has given a root,
 * both lookups return nothing.
 */
#include "engine/bundle/BuiltinResources.h"
#include "base/CaseFold.h"
#include "base/FileRead.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteSheet.h"
#include "engine/assets/Texture.h"
#include "engine/bundle/AssetFactory.h"
#include "engine/bundle/AssetKind.h"
#include "engine/bundle/PathNoCase.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace fs = std::filesystem;

namespace lumbera {

namespace {

constexpr std::string_view kWhere = "the built-in resources";

bool Hidden(const fs::path& p) { return p.filename().string().starts_with('.'); }

// Empty parts and "." are dropped, so "/UI//./Window" gives "UI" and "Window", and a path such as
// "/" gives no segments.
std::vector<std::string> Segments(std::string_view path) {
    std::vector<std::string> out;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") out.emplace_back(part);
        // Without a slash left, slash is npos and slash + 1 wraps to 0, which would keep path as
        // it is and loop forever; hence the explicit empty view.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return out;
}

// The folder a resource path's folder part names, resolved segment by segment.
std::optional<fs::path> ResolveFolder(const fs::path& root, const std::vector<std::string>& segments, size_t count) {
    fs::path dir = root;
    std::error_code ec;
    for (size_t i = 0; i < count; ++i) {
        auto next = ChildNoCase(dir, segments[i]);
        if (!next || !fs::is_directory(*next, ec)) return std::nullopt;
        dir = *next;
    }
    return dir;
}

// Decides which asset wins when a path fits several of the wanted type: for Logo.png beside
// Logo.txt the texture (1) comes before its sprite (2) and the text (3). The ranks are spelled
// out, so reordering the enum does not change what a path loads.
int KindOrder(AssetKind kind) {
    switch (kind) {
    case AssetKind::Template:
        return 0;
    case AssetKind::Texture:
        return 1;
    case AssetKind::Sprite:
        return 2;
    case AssetKind::Text:
        return 3;
    case AssetKind::Bytes:
        return 4;
    case AssetKind::Audio:
        return 5;
    case AssetKind::Font:
        return 6;
    case AssetKind::Manifest:
        return 7;
    case AssetKind::Mesh:
        return 8;
    case AssetKind::Material:
        return 9;
    case AssetKind::AnimationClip:
        return 10;
    case AssetKind::AnimatorController:
        return 11;
    case AssetKind::Skeleton:
        return 12;
    case AssetKind::Terrain:
        return 13;
    }
    return 14;
}

} // namespace

// One asset a file of the folder gives.
struct BuiltinResources::Candidate {
    fs::path file;        // the file it is read from (for a sprite, its image)
    std::string relative; // that file below the root, "/"-separated
    AssetKind kind = AssetKind::Text;
    std::string name;       // the asset's name: the file's name without extension, or the sprite's
    bool exact = true;      // the path matched with its case
    bool wholeImage = true; // a sprite covering its whole image
    SpriteSheetEntry sheet; // a sprite listed in the image's sprites file
    std::string sheetError; // why that sprites file could not be read

    // The file alone would not do as key: a texture and its sprites share one relative path and
    // differ in kind or name.
    Key CacheKey() const { return {relative, int(kind), name}; }

    // Built-in resources are named by their path: "UI/Window", or "UI/Atlas/Button" for a listed sprite.
    AssetOrigin Origin() const {
        // For a file directly below the root rfind gives npos, and npos + 1 is 0, so the prefix is
        // empty; "UI/Atlas.png" gives "UI/".
        std::string path = relative.substr(0, relative.rfind('/') + 1);
        // The result can be dereferenced because CollectIn makes candidates only from file names
        // that ClassifyContentFile accepts.
        if (kind == AssetKind::Sprite && !wholeImage)
            path += ClassifyContentFile(file.filename().string())->assetName + "/";
        return {kind, path + name, std::string(kWhere), kind == AssetKind::Sprite ? std::string() : relative};
    }
};

namespace {

// The assets the files of dir give whose name matches stem (any name when stem is empty).
template <class Candidate>
void CollectIn(const fs::path& root, const fs::path& dir, const std::string& stem, std::vector<Candidate>& out) {
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code, a folder that cannot be opened gives no files instead of an exception.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && !Hidden(entry.path())) files.push_back(entry.path());
    // Directory iteration has no set order; sorting makes the choice between otherwise equal
    // candidates repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto kind = ClassifyContentFile(file.filename().string());
        // A sprites file is no asset itself; it is read below, together with its image.
        if (!kind || kind->spriteSheet) continue;
        if (!stem.empty() && Lower(kind->assetName) != Lower(stem)) continue;
        Candidate c;
        c.file = file;
        c.relative = fs::relative(file, root, ec).generic_string();
        c.kind = kind->kind;
        c.name = kind->assetName;
        c.exact = stem.empty() || kind->assetName == stem;
        // Stores a copy, so c can be turned into the image's sprite below without touching the
        // texture's candidate.
        out.push_back(c);
        if (c.kind != AssetKind::Texture) continue;
        // The image's sprites: those its sprites file lists, else one covering it all.
        c.kind = AssetKind::Sprite;
        fs::path sheetFile = file.parent_path() / (kind->assetName + ".sprites.json");
        std::optional<std::string> text;
        if (!fs::exists(sheetFile, ec)) {
            out.push_back(c);
        } else if (!(text = ReadWholeFile(sheetFile))) {
            // A sprites file that cannot be used still leaves one sprite candidate that carries
            // the reason. Asking for the sprite then logs why it failed, where dropping the
            // candidate would look like a path that names nothing.
            c.sheetError = "cannot read " + sheetFile.filename().string();
            out.push_back(c);
        } else {
            std::string error;
            auto sheet = ParseSpriteSheet(*text, error);
            if (!sheet) {
                c.sheetError = sheetFile.filename().string() + ": " + error;
                out.push_back(c);
                continue;
            }
            c.wholeImage = false;
            // Listed sprites keep the image's file and relative path; their names keep the cache
            // keys apart.
            for (const SpriteSheetEntry& s : *sheet) {
                Candidate sprite = c;
                sprite.name = s.name;
                sprite.sheet = s;
                out.push_back(sprite);
            }
        }
    }
}

} // namespace

BuiltinResources::BuiltinResources(Engine& engine) : engine_(&engine) {}

void BuiltinResources::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Keys hold paths relative to the root, so old entries would answer for different files under
    // the new one. Clearing the failures also gives each asset another try.
    cache_.clear();
    failed_.clear();
}

Asset* BuiltinResources::Load(std::string_view path, const TypeInfo& type) {
    if (root_.empty()) return nullptr;
    std::vector<std::string> segments = Segments(path);
    if (segments.empty()) return nullptr;
    ++scans_;
    // All segments but the last must be folders: "UI/Window" looks in "UI" for files whose name
    // without extension is "Window".
    auto dir = ResolveFolder(root_, segments, segments.size() - 1);
    if (!dir) return nullptr;
    std::vector<Candidate> candidates;
    CollectIn(root_, *dir, segments.back(), candidates);
    // Exact case first, then the documented order of kinds; files sorted within.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // false sorts before true, so exact matches lead whatever their kind: for "logo", logo.txt
        // comes ahead of Logo.png.
        return std::make_pair(!a.exact, KindOrder(a.kind)) < std::make_pair(!b.exact, KindOrder(b.kind));
    });
    // Only the first candidate of a fitting type is tried. If it does not load, the result is null
    // and later ones are not used instead.
    for (const Candidate& c : candidates)
        if (AssetKindType(c.kind).IsA(type)) return LoadCandidate(c);
    return nullptr;
}

std::vector<Asset*> BuiltinResources::LoadAll(std::string_view folder, const TypeInfo& type) {
    std::vector<Asset*> out;
    if (root_.empty()) return out;
    ++scans_;
    std::vector<std::string> segments = Segments(folder);
    std::vector<Candidate> candidates;
    std::error_code ec;
    if (auto dir = ResolveFolder(root_, segments, segments.size())) {
        // The recursive iterator lists what lies below the folder but not the folder itself, so
        // that goes in first.
        std::vector<fs::path> dirs{*dir};
        for (auto it = fs::recursive_directory_iterator(*dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (Hidden(it->path())) {
                // Keeps the walk out of a hidden folder, whose files may have names that are not
                // hidden.
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory(ec)) dirs.push_back(it->path());
        }
        for (const fs::path& d : dirs) CollectIn(root_, d, "", candidates);
    }
    // A path that names a file rather than a folder: that file's assets (the sprites of an image).
    if (!segments.empty())
        if (auto dir = ResolveFolder(root_, segments, segments.size() - 1))
            CollectIn(root_, *dir, segments.back(), candidates);
    // Being stable, the sort leaves a texture ahead of its sprites and the sprites in the order of
    // their list, as they all share one relative path.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.relative < b.relative; });
    // Two entries of one name in a sprites file share a cache key and give the same asset; the
    // search through out keeps it from being returned twice.
    for (const Candidate& c : candidates)
        if (AssetKindType(c.kind).IsA(type))
            if (Asset* a = LoadCandidate(c); a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    return out;
}

Asset* BuiltinResources::LoadCandidate(const Candidate& candidate) {
    const Key key = candidate.CacheKey();
    // An entry whose reference no longer gives an asset does not count as a hit; the asset is made
    // again and replaces the entry.
    if (auto it = cache_.find(key); it != cache_.end())
        if (Asset* a = it->second.Get()) return a;
    // A known failure returns quietly, which limits the log to one line per asset until SetRoot. A
    // key still in making_ means that making the asset has led back to itself; null ends that
    // circle, which would otherwise recurse without end.
    if (failed_.count(key) || making_.count(key)) return nullptr;
    std::string error;
    making_.insert(key);
    Asset* made = MakeCandidate(candidate, error);
    making_.erase(key);
    if (!made) {
        failed_.insert(key);
        engine_->GetLog().Error(candidate.Origin().Failure(error));
        return nullptr;
    }
    cache_[key] = made;
    return made;
}

Asset* BuiltinResources::MakeCandidate(const Candidate& candidate, std::string& error) {
    if (candidate.kind == AssetKind::Sprite) {
        if (!candidate.sheetError.empty()) {
            error = candidate.sheetError;
            return nullptr;
        }
        // Rebuilds the candidate CollectIn made for the image, so the key is the texture's own.
        // The sprites of one image therefore share one texture, and if it fails, its cause is
        // logged once, followed by a line for each sprite asked for.
        Candidate image = candidate;
        image.kind = AssetKind::Texture;
        image.name = ClassifyContentFile(candidate.file.filename().string())->assetName;
        // The cast holds because the kind is part of the key, and for this kind MakeFileAsset
        // returns what Texture::Decode made.
        auto* texture = static_cast<Texture*>(LoadCandidate(image));
        if (!texture) {
            error = "its texture '" + image.name + "' did not load";
            return nullptr;
        }
        if (candidate.wholeImage)
            return MakeSprite(*engine_, candidate.name, *texture,
                              Rect{0, 0, float(texture->Width()), float(texture->Height())}, {0.5f, 0.5f}, {0, 0, 0, 0},
                              error);
        return MakeSprite(*engine_, candidate.name, *texture, candidate.sheet.rect, candidate.sheet.pivot,
                          candidate.sheet.border, error);
    }
    auto bytes = ReadWholeFile(candidate.file);
    if (!bytes) {
        error = "cannot read the file";
        return nullptr;
    }
    // A template's asset references without a bundle name resources of its own folder.
    std::string folder = candidate.relative.substr(0, candidate.relative.rfind('/') + 1);
    // In "UI/Window.template.json" a reference to "Button" becomes a Load of "UI/Button". The
    // folder is captured by value because MakeFileAsset also hands the lookup to the template's
    // asset finder, which may use it after this call has returned.
    OwnAssetLookup own = [this, folder](std::string_view name, const TypeInfo& type) {
        return Load(folder + std::string(name), type);
    };
    return MakeFileAsset(*engine_, candidate.Origin(), candidate.name, std::move(*bytes), error, own);
}

} // namespace lumbera
