/*
 * Turns a content folder, and optionally a scripts folder, into a release: one zip per file, a
 * list of digests and an optional signature. RunPublish checks the options, packs the content into
 * a staging folder and gathers staged files and scripts into one sorted map. Publish then checks
 * the paths in that map and writes the archives before the list. PackErrors thrown after packing
 * reach RunPublish, which prints them and sets the exit status. The key text is read once, during
 * the option check, and passed down to the signing step.
 */
#include "tools/PublishCommand.h"

#include "base/ExitStatus.h"
#include "base/FileRead.h"
#include "base/Md5.h"
#include "base/Quoted.h"
#include "base/UpdateList.h"
#include "base/UpdateSignature.h"
#include "tools/PackError.h"
#include "tools/ZipWriter.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <map>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

constexpr int kPublishError = 1;
constexpr std::string_view kWho = "lumbera publish";
// Scripts land in the download folder's script folder.
constexpr std::string_view kScriptsFolder = "Lua/";
// Pack output is staged inside OUT_DIR (same file system, hidden from any scan) and removed afterwards.
constexpr std::string_view kStagingName = ".publish-staging";

// Published files by their listed path (sorted, so the list and the run's order are fixed).
using Published = std::map<std::string, fs::path>;

bool IsHidden(const fs::path& p) { return p.filename().string().starts_with('.'); }

// Adds the regular files below root, keyed by prefix plus the path below root with forward
// slashes: with prefix "Lua/", root/ui/Login.lua becomes Lua/ui/Login.lua. Entries already in the
// map stay, so several calls build one release; on an equal key the later call's file wins.
void CollectFiles(const fs::path& root, std::string_view prefix, Published& files) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec) throw PackError("Cannot read folder " + Quoted(root) + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw PackError("Cannot read folder " + Quoted(root) + ": " + ec.message());
        // Only entries are tested, not root itself, so the staging folder can be walked although
        // its own name starts with a dot. A hidden folder must also cancel the descent, since
        // skipping the entry alone would still visit its children.
        if (IsHidden(it->path())) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        files[std::string(prefix) + it->path().lexically_relative(root).generic_string()] = it->path();
    }
    // A failed increment turns the iterator into the end iterator, which ends the loop; without
    // this check a partly read folder would pass as complete.
    if (ec) throw PackError("Cannot read folder " + Quoted(root) + ": " + ec.message());
}

// Every listed path must survive the list's "digest path" lines, and every archive must be its file's alone.
void CheckListable(const Published& files) {
    // Archive path to the listed path that claimed it first. Lua/Main.lua and Lua/Main.txt would
    // both become Lua/Main.zip, so the second emplace adds nothing and its iterator points to the
    // first claim, which the message names.
    std::map<std::string, std::string> archives;
    for (const auto& [path, source] : files) {
        if (path.find_first_of(" \r\n") != std::string::npos) {
            throw PackError("Cannot list " + Quoted(path) + " (from " + Quoted(source) +
                            "): the update list's paths hold no spaces or line breaks; rename it");
        }
        auto [at, added] = archives.emplace(ZippedPath(path), path);
        if (!added) {
            throw PackError("Cannot publish both " + Quoted(at->second) + " and " + Quoted(path) +
                            ": both would be served as " + Quoted(std::string(kZippedFilesFolder) + at->first) +
                            "; rename one");
        }
    }
}

// Writes beside the target and moves it in, so the target is whole or as it was.
void WriteBeside(const fs::path& path, std::string_view bytes) {
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so the test below also sees a write that failed late, such
        // as on a full disk, before the target is replaced.
        f.close();
        if (!f) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            throw PackError("Cannot write " + Quoted(partial));
        }
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    if (ec) {
        fs::remove(partial, ec);
        throw PackError("Cannot move " + Quoted(partial) + " to " + Quoted(path) + ": " + ec.message());
    }
}

struct PublishTotals {
    size_t files = 0;
    uintmax_t bytes = 0;
    uintmax_t zippedBytes = 0;
};

PublishTotals Publish(const Published& files, const fs::path& android, const PublishOptions& options,
                      const std::optional<std::string>& keyPem, std::ostream& err, ProgressBar::Style style) {
    // Runs before the first write, so a path that cannot be listed leaves the earlier archives and
    // list untouched.
    CheckListable(files);
    std::map<std::string, std::string> digests;
    PublishTotals totals;
    ProgressBar bar(err, style, files.size() + 1);
    for (const auto& [path, source] : files) {
        std::string bytes = ReadPackFile(source, "file");
        // The digest covers the unzipped bytes, so it must be taken, like the size, before Add is
        // given them by move.
        digests[path] = Md5Hex(bytes);
        totals.bytes += bytes.size();
        ZipWriter zip;
        zip.Add(source.filename().string(), std::move(bytes));
        const fs::path archive = android / kZippedFilesFolder / ZippedPath(path);
        std::string error;
        if (!zip.Write(archive, error)) throw PackError("Cannot write archive " + Quoted(archive) + ": " + error);
        std::error_code ec;
        totals.zippedBytes += fs::file_size(archive, ec);
        ++totals.files;
        bar.Advance(path);
    }
    // The list (and its signature) last: until then clients keep seeing the previous release whole.
    const std::string list = WriteUpdateList(options.version, digests);
    const fs::path signature = android / kUpdateSignatureName;
    if (keyPem) {
        std::string error;
        // Signs the same string that is written below, and before either write, so a failed
        // signing leaves the earlier list and signature in place.
        auto text = SignUpdateList(*keyPem, list, error);
        if (!text) throw PackError("Cannot sign the update list: " + error);
        WriteBeside(android / kUpdateListName, list);
        WriteBeside(signature, *text);
    } else {
        // A signature of an earlier list would make clients that check it refuse this one.
        std::error_code ec;
        // Removing a file that does not exist is no error, so a first unsigned run passes. Removal
        // comes before the new list, so a failure here keeps the earlier list.
        fs::remove(signature, ec);
        if (ec) throw PackError("Cannot remove the stale signature " + Quoted(signature) + ": " + ec.message());
        WriteBeside(android / kUpdateListName, list);
    }
    bar.Advance(kUpdateListName);
    return totals;
}

// Why the options cannot be used, or nothing; the key's PEM is read into keyPem.
std::optional<std::string> OptionProblem(const PublishOptions& options, std::optional<std::string>& keyPem) {
    if (!IsVersionText(options.version)) {
        return "--version: " + Quoted(options.version) + " is not a version number (such as 1.05)";
    }
    if (options.scriptsDir) {
        std::error_code ec;
        if (!fs::is_directory(*options.scriptsDir, ec))
            return "--scripts: cannot open scripts folder " + Quoted(*options.scriptsDir) + ": not a folder";
        // The scripts walk would otherwise pick up published output: with scripts in game and
        // output in game/out, an earlier list would be published as Lua/out/Android/md5files.txt.
        if (LiesInside(options.outDir, *options.scriptsDir)) {
            return "output folder " + Quoted(options.outDir) + " lies inside the scripts folder " +
                   Quoted(*options.scriptsDir) + "; choose one outside it";
        }
    }
    if (options.signKeyFile) {
        std::string why;
        keyPem = ReadWholeFile(*options.signKeyFile, &why);
        if (!keyPem) return "--sign: cannot read key file " + Quoted(*options.signKeyFile) + ": " + why;
        // Deriving the public key tests the key here, so a wrong file is refused before any
        // packing rather than at the signing step.
        if (!PublicKeyOf(*keyPem, why)) {
            return "--sign: " + Quoted(*options.signKeyFile) + " is not an Ed25519 private key (made by " +
                   "lumbera keygen): " + why;
        }
    }
    return std::nullopt;
}

} // namespace

// The options are bound by reference and filled when the command line is parsed, so they must
// outlive that parse. The two optional fields stay empty unless their flags are given, which is
// how the run knows that scripts or signing were not asked for.
CLI::App* AddPublishSubcommand(CLI::App& cli, PublishOptions& options) {
    CLI::App* cmd = cli.add_subcommand("publish", "Pack content and write the update server's folder.");
    cmd->add_option("CONTENT_DIR", options.contentDir, "Content folder, packed as lumbera pack does")->required();
    cmd->add_option("OUT_DIR", options.outDir,
                    "Update folder (made if missing): OUT_DIR/Android/md5files.txt and the zipped files in "
                    "OUT_DIR/Android/StreamingAssets/")
        ->required();
    cmd->add_option("--version", options.version, "Version of the release, a decimal number such as 1.05")
        ->required()
        ->type_name("V");
    cmd->add_option("--scripts", options.scriptsDir, "Also publish every file below DIR as Lua/<path below DIR>")
        ->type_name("DIR");
    cmd->add_option("--sign", options.signKeyFile,
                    "Sign the list with this Ed25519 private key (lumbera keygen) into md5files.txt.sig")
        ->type_name("KEYFILE");
    cmd->footer("Layout below OUT_DIR/Android/:\n"
                "  md5files.txt                   line 1 the version, then \"md5 path\" per published file\n"
                "  md5files.txt.sig               with --sign: base64 of the list's signature\n"
                "  StreamingAssets/<path>.zip     each file zipped under its own name, its extension replaced\n"
                "                                 by zip (ui/login -> ui/login.zip, Lua/Main.lua -> Lua/Main.zip)\n"
                "The same inputs give the same bytes. The list is written last.\n"
                "Exit status: 0 published; 1 bad content, an unlistable path or a failed write; 2 bad version,\n"
                "unusable folders or key file.");
    return cmd;
}

int RunPublish(const PublishOptions& options, const PackServices& services, std::ostream& out, std::ostream& err,
               ProgressBar::Style style) {
    std::optional<std::string> keyPem;
    if (auto problem = OptionProblem(options, keyPem)) {
        err << kWho << ": " << *problem << "\n";
        return kUsageError;
    }
    const fs::path outDir(options.outDir);
    const fs::path staging = outDir / kStagingName;
    std::error_code ec;
    // Old staged files must go before packing, or CollectFiles could publish them along with the
    // new pack.
    fs::remove_all(staging, ec); // left by a run that was killed
    PackTotals packed;
    int status = PackContent(PackOptions{options.contentDir, staging.string()}, services, err, style, kWho, packed);
    // A failed pack skips publishing but still reaches the cleanup below, and its status is
    // returned unchanged.
    if (status == 0) {
        try {
            Published files;
            CollectFiles(staging, "", files);
            if (options.scriptsDir) CollectFiles(*options.scriptsDir, kScriptsFolder, files);
            const fs::path android = outDir / "Android";
            PublishTotals totals = Publish(files, android, options, keyPem, err, style);
            out << "Published " << totals.files << (totals.files == 1 ? " file, " : " files, ") << totals.bytes
                << " bytes (" << totals.zippedBytes << " zipped), version " << options.version << ", into "
                << Quoted(android) << " (list " << Quoted(android / kUpdateListName)
                << (keyPem ? ", signed)\n" : ", unsigned)\n");
        } catch (const PackError& e) {
            err << kWho << ": " << e.what() << "\n";
            status = kPublishError;
        }
    }
    // Publish reads its sources from the staging folder, so the folder can go only now. A failed
    // removal does not change the status; the next run tries again before it packs.
    fs::remove_all(staging, ec);
    return status;
}

} // namespace lumbera
