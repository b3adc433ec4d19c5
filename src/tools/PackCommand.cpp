/*
 * Turns a content folder into bundle files and a manifest bundle, and declares the command line
 * that asks for it. RunPack calls PackContent, which has FolderProblem vet both folders and then
 * lets Pack scan, resolve dependencies, assemble and write; the totals come back by reference for
 * the summary line. Folder trouble is returned as text and gives kUsageError, while a PackError
 * thrown anywhere below Pack gives kContentError; other exceptions pass on to the caller.
 * FolderProblem has to run first, because it also makes the folder that Pack writes into.
 */
#include "tools/PackCommand.h"

#include "base/ExitStatus.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/scene/Engine.h"
#include "tools/BundleAssembler.h"
#include "tools/BundleDependencies.h"
#include "tools/ContentCatalogue.h"
#include "tools/ContentScanner.h"
#include "tools/PackError.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

constexpr int kContentError = 1;

// Why the folders cannot be used, or nothing when they can (OUT_DIR is made here).
std::optional<std::string> FolderProblem(const fs::path& content, const fs::path& outDir) {
    std::error_code ec;
    // A missing path may come back with or without ec set, so both are tested, and the message
    // uses its own words when ec holds no error.
    auto status = fs::status(content, ec);
    if (ec || !fs::exists(status)) {
        return "cannot open content folder " + Quoted(content) + ": " +
               (ec ? ec.message() : std::string("no such folder"));
    }
    if (!fs::is_directory(status)) return "cannot open content folder " + Quoted(content) + ": not a folder";
    // Opened only to prove that the folder can be listed: one that exists may still deny reading.
    fs::directory_iterator probe(content, ec);
    if (ec) return "cannot read content folder " + Quoted(content) + ": " + ec.message();

    // The output must not be scanned as content on the next run, nor overwrite content files.
    if (LiesInside(outDir, content)) {
        return "output folder " + Quoted(outDir) + " lies inside the content folder " + Quoted(content) +
               "; choose one outside it";
    }
    // Made only after the check above, so a refused output folder leaves nothing new inside the
    // content. An existing folder is fine: create_directories then returns false without an error,
    // which is why ec and is_directory decide instead of its result.
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        return "cannot create output folder " + Quoted(outDir) + ": " +
               (ec ? ec.message() : std::string("not a folder"));
    }
    return std::nullopt;
}

// A variant bundle carries its variant after a "." in its last name segment ("ui/x.hd").
bool IsVariant(const std::string& name) {
    // Dots in earlier segments don't count. In "ui/x.hd" the search starts at 3 and finds the dot
    // at 4; in "v1.2/x" it starts at 5 and finds none. A name without a slash is searched from 0.
    size_t slash = name.rfind('/');
    return name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// Works in two passes, because dependencies can be resolved only once every bundle has been
// declared: the first gathers the declarations, the second pairs each name with its resolved list.
// The manifest keeps the order of the bundles passed in.
BundleManifestData ManifestOf(const std::vector<ContentBundle>& bundles) {
    std::vector<BundleDeclaration> declarations;
    for (const auto& b : bundles) {
        BundleDeclaration d{b.name, b.depsFile.string(), {}};
        // An empty depsFile means that the bundle declares no dependencies. A file that is named
        // but cannot be read throws PackError and ends the run.
        if (!b.depsFile.empty()) d.dependencies = ParseDependencyList(ReadPackFile(b.depsFile, "dependency file"));
        declarations.push_back(std::move(d));
    }
    auto lists = ResolveDependencies(declarations);
    BundleManifestData manifest;
    for (const auto& b : bundles) {
        manifest.bundles.push_back({b.name, lists[b.name]});
        if (IsVariant(b.name)) manifest.variants.push_back(b.name);
    }
    return manifest;
}

// Writes one bundle file and adds its size to the totals.
void WriteBundle(const BundleWriter& writer, const fs::path& path, PackTotals& totals) {
    std::string error;
    if (!writer.Write(path, error)) {
        throw PackError("Cannot write bundle '" + writer.Name() + "' to " + Quoted(path) + ": " + error);
    }
    // The size is read back from the file just written. If that fails, the bundle still stands and
    // only the byte total misses it.
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (!ec) totals.bytes += size;
}

// Throws PackError on the first fault and does not go on to the next bundle; bundles written
// before it stay in outDir.
PackTotals Pack(const fs::path& content, const fs::path& outDir, const PackServices& services, std::ostream& err,
                ProgressBar::Style style, std::string_view who) {
    auto bundles = ScanContent(content, [&](const std::string& text) { err << who << ": warning: " << text << "\n"; });
    // Dependencies are checked before anything is written, so a cycle or a missing bundle changes no file.
    BundleManifestData manifest = ManifestOf(bundles);

    Engine engine;
    // An empty std::function would throw when called, hence the test. Registration comes before
    // any assembly, since templates are checked against these types.
    if (services.registerComponents) services.registerComponents(engine.ComponentTypes());
    ContentCatalogue catalogue(bundles);
    BundleAssembler assembler(engine, AssemblyChecks{services.codec, services.fonts, catalogue, content});

    PackTotals totals;
    // The extra step is the manifest: three bundles count up to 4/4.
    ProgressBar bar(err, style, bundles.size() + 1);
    for (const auto& b : bundles) {
        AssembledBundle assembled = assembler.Assemble(b);
        // A name with slashes becomes a nested path, so "ui/login" goes to OUT_DIR/ui/login.
        WriteBundle(assembled.writer, outDir / b.name, totals);
        ++totals.bundles;
        totals.assets += assembled.assets;
        bar.Advance(b.name);
    }
    // The manifest goes last: a run that stopped on bad content leaves the previous manifest in place.
    BundleWriter manifestWriter{std::string(BundleManifest::kBundleName)};
    manifestWriter.AddManifest(manifest);
    // The manifest adds to the bytes but not to totals.bundles, so three content bundles are
    // reported as 3 although four files were written.
    WriteBundle(manifestWriter, outDir / BundleManifest::kBundleName, totals);
    bar.Advance(BundleManifest::kBundleName);
    return totals;
}

} // namespace

// Only declares the command; the caller runs it. CLI11 keeps references to the option fields and
// fills them while parsing, so options must outlive the parse. The returned pointer belongs to
// cli.
CLI::App* AddPackSubcommand(CLI::App& cli, PackOptions& options) {
    CLI::App* cmd = cli.add_subcommand("pack", "Build bundle files and their manifest from a content folder.");
    cmd->add_option("CONTENT_DIR", options.contentDir,
                    "Content folder: every sub-folder that holds asset files becomes one bundle, named after its "
                    "path in lower case (UI/Login/ -> ui/login)")
        ->required();
    cmd->add_option("OUT_DIR", options.outDir,
                    "Output folder (made if missing, outside CONTENT_DIR): OUT_DIR/<bundle name> per bundle and "
                    "the manifest bundle OUT_DIR/StreamingAssets")
        ->required();
    // Nothing ties this text to the code that reads the files or to the status constants, so a
    // change to either has to be repeated here by hand.
    cmd->footer(
        "Files of a bundle folder:\n"
        "  X.template.json        template X (checked against the component types)\n"
        "  X.png, X.jpg, X.jpeg   texture X, and a sprite X of the whole image, or instead the sprites\n"
        "                         that X.sprites.json lists: {\"sprites\": [{\"name\": \"S\",\n"
        "                         \"rect\": [x, y, w, h], \"pivot\": [px, py]}]}\n"
        "  X.txt .json .lua .xml .csv   text X\n"
        "  X.bytes                bytes X\n"
        "  X.wav, X.ogg, X.mp3    audio X\n"
        "  X.ttf, X.otf           font X (checked by opening it)\n"
        "  X.mesh.json            mesh X: {\"vertices\": [[x, y, z]], \"triangles\": [i],\n"
        "                         \"colors\": [[r, g, b, a]], \"normals\", \"uv\": [[u, v]], \"uv2\"}\n"
        "  X.mat.json             material X: {\"shader\": \"S\", \"colors\": {\"_Color\": [r, g, b, a]},\n"
        "                         \"floats\": {\"_F\": 1}, \"textures\": {\"_MainTex\": {\"asset\": \"T\"}}}\n"
        "  X.anim.json            animation clip X: {\"length\": 1, \"wrapMode\": \"loop\", \"bindings\":\n"
        "                         [{\"path\": \"Body\", \"property\": \"localPosition.x\", \"keys\": [[0, 0]]}],\n"
        "                         \"events\": [{\"time\": 0.5, \"function\": \"F\"}]} (see the README)\n"
        "  X.controller.json      animator controller X: {\"parameters\": [...], \"layers\": [{\"states\":\n"
        "                         [{\"name\": \"idle\", \"clip\": \"Idle\", \"transitions\": [...]}]}]}\n"
        "  X.skeleton.json        skeleton data X: bones, slots, skins of region attachments on\n"
        "                         sprites, events and animations (see the README)\n"
        "  X.terrain.json         terrain data X: {\"size\": [w, l], \"heightScale\": h, \"heights\": [[...]]}\n"
        "  X.gltf .glb .fbx .obj  model X: template X of its node tree, meshes X/<mesh>, materials\n"
        "                         X/<material>, animation clips X/<animation> (see the README)\n"
        "  X.proto                bytes X: the schema and its imports compiled to a descriptor set\n"
        "                         (pb.load takes it); imports are relative to CONTENT_DIR\n"
        "  bundle.deps            the bundles this one needs, one name per line, # comments\n"
        "Hidden files are skipped. The manifest lists every bundle's complete dependencies in load\n"
        "order. The same content gives the same bytes, so unchanged bundles keep their digests.\n"
        "Exit status: 0 packed; 1 bad content or a failed write; 2 unusable folders.");
    return cmd;
}

bool LiesInside(const fs::path& path, const fs::path& folder) {
    std::error_code folderEc, pathEc;
    fs::path realFolder = fs::weakly_canonical(folder, folderEc);
    fs::path realPath = fs::weakly_canonical(path, pathEc);
    if (folderEc || pathEc) return false;
    // Compares whole path components, not characters: /a/b/c and /a/b itself use up all of /a/b
    // and count as inside, while /a/bc stops at "b" against "bc" and does not. Both ends are
    // passed because either path may be the shorter one.
    return std::mismatch(realFolder.begin(), realFolder.end(), realPath.begin(), realPath.end()).first ==
           realFolder.end();
}

int PackContent(const PackOptions& options, const PackServices& services, std::ostream& err, ProgressBar::Style style,
                std::string_view who, PackTotals& totals) {
    const fs::path content(options.contentDir);
    const fs::path outDir(options.outDir);
    if (auto problem = FolderProblem(content, outDir)) {
        err << who << ": " << *problem << "\n";
        return kUsageError;
    }
    try {
        // Assigned only when Pack returns, so after a failure the caller's totals are unchanged.
        totals = Pack(content, outDir, services, err, style, who);
        return 0;
    } catch (const PackError& e) {
        err << who << ": " << e.what() << "\n";
        return kContentError;
    }
}

int RunPack(const PackOptions& options, const PackServices& services, std::ostream& out, std::ostream& err,
            ProgressBar::Style style) {
    PackTotals totals;
    const int status = PackContent(options, services, err, style, "lumbera pack", totals);
    // The reason has already gone to err, so out stays empty on failure.
    if (status != 0) return status;
    const fs::path outDir(options.outDir);
    out << "Packed " << totals.bundles << (totals.bundles == 1 ? " bundle, " : " bundles, ") << totals.assets
        << (totals.assets == 1 ? " asset, " : " assets, ") << totals.bytes << " bytes into " << Quoted(outDir)
        << " (manifest " << Quoted(outDir / BundleManifest::kBundleName) << ")\n";
    return 0;
}

} // namespace lumbera
