/*
 * Finds the bundles of a content folder by walking it once, grouping files by the folder that
 * holds them, and then checking the groups. The groups are first keyed by their path as on disk
 * and later by the lower-case bundle name, which is how two folders differing only in case are
 * caught. Checks that need a whole folder or the whole set of names wait until the walk is done.
 * The first fault throws, so the caller gets a full list or none.
 */
#include "tools/ContentScanner.h"
#include "base/CaseFold.h"
#include "base/Quoted.h"

#include "engine/bundle/BundleManifest.h"
#include "tools/PackError.h"

#include <algorithm>
#include <map>
#include <set>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

// What one folder directly holds, before it is checked.
struct FolderFiles {
    // The path as on disk, with its own upper and lower case, for messages.
    fs::path folder;
    std::vector<ContentAssetFile> files;
    fs::path depsFile;
};

// The asset a file makes, for telling apart two files that would make the same one.
std::string AssetKey(const ContentFile& f) {
    // A sprite list carries the asset name of its image, so it gets a label of its own. "hero.png"
    // and "hero.jpg" give the same key and clash.
    return std::string(f.spriteSheet ? "sprite list" : AssetKindName(f.kind)) + " '" + f.assetName + "'";
}

// Expects the files sorted by name, so that the same pair is named in the message on each run. The
// map points into folder.files, which must not change meanwhile.
void CheckFolder(const FolderFiles& folder) {
    std::map<std::string, const ContentAssetFile*> made;
    std::set<std::string> textures;
    for (const auto& file : folder.files) {
        auto [it, fresh] = made.emplace(AssetKey(file.kind), &file);
        if (!fresh) {
            throw PackError("Files " + Quoted(it->second->path) + " and " + Quoted(file.path) + " both make the " +
                            it->first);
        }
        if (file.kind.kind == AssetKind::Texture) textures.insert(file.kind.assetName);
    }
    // A separate loop, so the check does not depend on whether the image or its list comes first.
    for (const auto& file : folder.files) {
        if (file.kind.spriteSheet && !textures.count(file.kind.assetName)) {
            throw PackError("Sprite list " + Quoted(file.path) + " has no image '" + file.kind.assetName +
                            ".png' (or .jpg, .jpeg) beside it");
        }
    }
}

// A bundle file "ui" cannot sit where the folder of bundle "ui/login" has to be.
void CheckNesting(const std::map<std::string, FolderFiles>& bundles) {
    for (const auto& [name, folder] : bundles) {
        // Tries each outer path in turn: for "a/b/c" first "a", then "a/b". Only folders that
        // directly hold content are in the map, so a folder that merely contains bundle folders
        // does not clash.
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            auto outer = bundles.find(name.substr(0, slash));
            if (outer == bundles.end()) continue;
            throw PackError("Bundles '" + outer->first + "' (" + Quoted(outer->second.folder) + ") and '" + name +
                            "' cannot both exist: the file of '" + outer->first + "' would be the folder of '" + name +
                            "'; move the assets of " + Quoted(outer->second.folder) + " into a sub-folder");
        }
    }
}

// A file a model beside it reads (a glTF's buffer, an OBJ's material library): not an asset of its own.
bool IsModelCompanion(const std::string& fileName) {
    // Asked only about files that have no content kind; a match is passed over without the warning
    // other unknown files get.
    const std::string lower = Lower(fileName);
    return lower.ends_with(".bin") || lower.ends_with(".mtl");
}

} // namespace

std::vector<ContentBundle> ScanContent(const fs::path& root, const std::function<void(const std::string&)>& warn) {
    std::map<std::string, FolderFiles> byFolder; // relative folder path (as on disk) → its files
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) throw PackError("Cannot read content folder " + Quoted(root) + ": " + ec.message());
    // The error_code form of increment does not throw; on failure it leaves ec set, and the walk
    // ends.
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& entry = *it;
        const std::string fileName = entry.path().filename().string();
        // Follows links, so a link to a folder counts as a folder here and reaches the symlink
        // check below.
        const bool isDir = entry.is_directory(ec);
        if (fileName.front() == '.') {
            // Skipping the entry alone would not be enough: the walk would still go into the
            // hidden folder.
            if (isDir) it.disable_recursion_pending();
            continue;
        }
        if (isDir) {
            // Not followed: a link could lead back up the tree, and a bundle's name must be its real place.
            if (entry.is_symlink(ec)) {
                throw PackError("Content folder " + Quoted(entry.path()) +
                                " is a symbolic link; pack does not follow links to folders");
            }
            // Listed before the walk enters it, so an unreadable folder is named rather than its root.
            fs::directory_iterator probe(entry.path(), ec);
            // The probe is only opened, not read; its error names the folder that failed.
            if (ec) throw PackError("Cannot read content folder " + Quoted(entry.path()) + ": " + ec.message());
            continue;
        }
        // Works on the text of the paths alone. For "root/ui/login/a.png" the folder key is
        // "ui/login", with "/" on every platform; for a file right below the root it is empty.
        const fs::path relative = entry.path().lexically_relative(root);
        const std::string folderKey = relative.parent_path().generic_string();
        const bool isDeps = fileName == kDependencyFileName;
        auto kind = ClassifyContentFile(fileName);
        if (!kind && IsModelCompanion(fileName)) continue;
        // is_regular_file follows links, so a link to a file is taken like the file itself, while
        // a broken link ends up in the warning.
        if (!entry.is_regular_file(ec) || (!isDeps && !kind)) {
            warn("Skipped " + Quoted(entry.path()) + ": not a content file (templates .template.json, images " +
                 ".png .jpg .jpeg with .sprites.json, texts .txt .json .lua .xml .csv, .bytes, sounds .wav .ogg " +
                 ".mp3, fonts .ttf .otf, meshes .mesh.json, materials .mat.json, animation clips .anim.json, animator "
                 "controllers .controller.json, skeletons .skeleton.json, terrains .terrain.json, models .gltf .glb "
                 ".fbx .obj, protocol buffer schemas .proto, bundle.deps)");
            continue;
        }
        // Comes after the skips above, so a stray file of unknown kind in the root only warns.
        if (folderKey.empty()) {
            throw PackError("Content file " + Quoted(entry.path()) +
                            " lies directly in the content folder; put it in a bundle folder (the folder's path " +
                            "is the bundle name)");
        }
        // Created for a bundle.deps too, so a folder holding nothing else still becomes a bundle,
        // with no files.
        FolderFiles& folder = byFolder[folderKey];
        folder.folder = entry.path().parent_path();
        if (isDeps)
            folder.depsFile = entry.path();
        else
            folder.files.push_back({entry.path(), fileName, *kind});
    }
    // A failed step leaves the loop through the break or by turning the iterator into the end one.
    // Both arrive here with ec set; without this test a partial walk would pass for the whole
    // content.
    if (ec) throw PackError("Cannot read content folder " + Quoted(root) + ": " + ec.message());

    std::map<std::string, FolderFiles> byName;
    const std::string manifestName = Lower(BundleManifest::kBundleName);
    for (auto& [key, folder] : byFolder) {
        std::string name = Lower(key);
        // The added "/" limits the second test to folders below the reserved name; a name that
        // just starts with the same letters stays allowed.
        if (name == manifestName || name.starts_with(manifestName + "/")) {
            throw PackError("Content folder " + Quoted(folder.folder) + " would make bundle '" + name +
                            "', which clashes with the manifest bundle '" + std::string(BundleManifest::kBundleName) +
                            "'; rename the folder");
        }
        // The file system lists entries in no fixed order. Names within a folder differ, so
        // sorting by them gives one order.
        std::sort(folder.files.begin(), folder.files.end(),
                  [](const auto& a, const auto& b) { return a.fileName < b.fileName; });
        CheckFolder(folder);
        // Folders "UI" and "ui" meet here as "ui". The earlier folder's data has already been
        // moved into byName, so the message reads it from there.
        if (auto same = byName.find(name); same != byName.end()) {
            throw PackError("Content folders " + Quoted(same->second.folder) + " and " + Quoted(folder.folder) +
                            " both make bundle '" + name + "' (bundle names are lower case)");
        }
        byName.emplace(name, std::move(folder));
    }
    // Has to wait for the full map: by on-disk spelling "UI/login" comes before "ui", so the outer
    // bundle may be added after the inner one.
    CheckNesting(byName);

    std::vector<ContentBundle> out;
    for (auto& [name, folder] : byName) {
        // The map's order makes the result sorted by name. The key is const and is copied; the
        // rest is moved.
        out.push_back({name, std::move(folder.folder), std::move(folder.files), std::move(folder.depsFile)});
    }
    return out;
}

} // namespace lumbera
