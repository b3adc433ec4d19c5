/*
 * Unpacks zip archives from memory or from disk into a directory. Both public functions make the
 * output directory, open the archive read-only and pass it to UnpackEntries, which calls
 * WriteEntry for one entry after another. Failures have two levels: an ArchiveError ends the call,
 * while an exception from WriteEntry is caught, logged and listed, and the next entry follows. The
 * name checks run on the name that will be written, before anything is created for that entry.
 */
#include "content/ZipUnpacker.h"

#include "base/CFile.h"
#include "base/Quoted.h"
#include "engine/scene/Engine.h"

#include <zip.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

// Thrown for a single entry and caught in UnpackEntries, so it does not reach the caller.
struct EntryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back, which suits one that is only
    // read.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// An absolute name, a drive letter or a ".." segment would put the entry outside the directory.
bool LeavesDirectory(const std::string& name) {
    // The name must not be empty, as front() is undefined on an empty string. Both slash kinds
    // count as separators on every platform.
    if (name.front() == '/' || name.front() == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // Compares whole segments: "a/../b" and "a\..\b" are caught, "a..b" is not.
        if (name.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool IsLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    // Archives made on Unix keep the file mode in the upper 16 bits. Attributes of 0xA1FF0000
    // shift down to 0xA1FF, octal 120777, whose type bits 120000 mean a symbolic link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// A link already in the directory would carry the write wherever it points.
void RefuseLinksOnTheWay(const fs::path& dir, const std::string& name) {
    fs::path at = dir;
    // Checks each step including the last: for "a/b/c.txt" these are a, a/b and a/b/c.txt under
    // the directory. The output directory itself is not checked, so it may be a link.
    for (const fs::path& part : fs::path(name).relative_path()) {
        if (part.empty() || part == ".") continue;
        at /= part;
        std::error_code ec;
        // symlink_status looks at the link itself instead of following it. A step that does not
        // exist yet is no link and passes.
        if (fs::is_symlink(fs::symlink_status(at, ec)))
            throw EntryError("it passes through the symbolic link " + Quoted(at.string()));
    }
}

void WriteEntry(zip_t* archive, zip_uint64_t index, const fs::path& dir, const std::string& name) {
    if (LeavesDirectory(name)) throw EntryError("its name leads outside the directory");
    if (IsLinkEntry(archive, index)) throw EntryError("it is a symbolic link");
    RefuseLinksOnTheWay(dir, name);
    const fs::path target = dir / name;
    std::error_code ec;
    if (name.back() == '/' || name.back() == '\\') {
        // create_directories also returns false when there was nothing to make, so only a set ec
        // counts as failure.
        if (!fs::is_directory(target, ec) && !fs::create_directories(target, ec) && ec) throw EntryError(ec.message());
        return;
    }
    // An archive need not list its directories, or may list them after their files, so the parent
    // is made here.
    const fs::path parent = target.parent_path();
    if (!fs::is_directory(parent, ec) && !fs::create_directories(parent, ec) && ec) throw EntryError(ec.message());
    // Opened before the target, because "wb" empties an existing file; an entry that cannot be
    // opened leaves that file as it was.
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) throw EntryError(zip_strerror(archive));
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(target.c_str(), "wb"));
    if (!out) throw EntryError(std::strerror(errno ? errno : EIO));
    // Never returns. It closes the stream before removing the file; after the fclose at the end
    // the pointer is already released and the reset does nothing.
    const auto fail = [&](const std::string& why) {
        out.reset();
        fs::remove(target, ec); // a cut-off file would pass for the entry
        throw EntryError(why);
    };
    char buffer[1024];
    for (;;) {
        // Copies in pieces, so memory use does not grow with the entry. 2500 bytes may come as
        // 1024, 1024 and 452, then 0 for the end.
        const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
        if (got < 0) fail(zip_file_strerror(entry.get()));
        if (got == 0) break;
        if (std::fwrite(buffer, 1, static_cast<size_t>(got), out.get()) != static_cast<size_t>(got))
            fail(std::strerror(errno ? errno : EIO));
    }
    // Buffered bytes may be written only now, so a full disk can first show here.
    if (std::fclose(out.release()) != 0) fail(std::strerror(errno ? errno : EIO));
}

// Writes every entry of an open archive; the failures in archive order.
std::vector<UnpackFailure> UnpackEntries(Engine& engine, zip_t* archive, const std::string& outputDir,
                                         const UnpackOptions& options) {
    std::vector<UnpackFailure> failures;
    const fs::path dir(outputDir);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // Raw bytes: names without the archive's UTF-8 flag are taken as UTF-8.
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        const std::string name = raw ? raw : "";
        if (name.empty()) continue;
        // Matches the archive's own name, exactly and before renaming. With "a.bin" listed here
        // and renamed to "a.bin.part", the entry is written as "a.bin.part".
        if (options.only && !options.only->count(name)) {
            engine.GetLog().Warning("Entry " + Quoted(name) + " of the archive for " + Quoted(outputDir) +
                                    " skipped: only the checked file is unpacked");
            continue;
        }
        const auto renamed = options.renames.find(name);
        try {
            WriteEntry(archive, index, dir, renamed == options.renames.end() ? name : renamed->second);
        } catch (const std::exception& e) {
            engine.GetLog().Error("解压错误: cannot unpack entry " + Quoted(name) + " into " + Quoted(outputDir) +
                                  ": " + e.what());
            // Lists the name from the archive, not the renamed one, so the caller can look it up.
            failures.push_back({name, e.what()});
        }
    }
    return failures;
}

void MakeOutputDir(const std::string& outputDir) {
    std::error_code ec;
    if (!fs::is_directory(outputDir, ec) && !fs::create_directories(outputDir, ec) && ec)
        throw ArchiveError("Cannot unpack archive into " + Quoted(outputDir) + ": " + ec.message());
}

} // namespace

std::vector<UnpackFailure> UnpackZip(Engine& engine, std::string_view bytes, const std::string& outputDir,
                                     const UnpackOptions& options) {
    if (outputDir.empty()) return {};
    MakeOutputDir(outputDir);
    // libzip takes no bytes at all for an empty archive; an empty download is no archive.
    if (bytes.empty()) throw ArchiveError("Cannot unpack archive into " + Quoted(outputDir) + ": no bytes at all");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so bytes must stay valid
    // until the archive is closed, which happens before this function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    std::unique_ptr<zip_t, ArchiveCloser> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        // An opened archive owns its source; after a failed open it is still ours to free.
        if (source) zip_source_free(source);
        // Copied into a string first, because the text belongs to the error that is finished next.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ArchiveError("Cannot unpack archive into " + Quoted(outputDir) + ": " + why);
    }
    zip_error_fini(&error);
    return UnpackEntries(engine, archive.get(), outputDir, options);
}

std::vector<UnpackFailure> UnpackZipFile(Engine& engine, const std::string& archivePath, const std::string& outputDir,
                                         const UnpackOptions& options) {
    if (outputDir.empty()) return {};
    MakeOutputDir(outputDir);
    // Always throws, so the code after each check can rely on it having passed.
    const auto fail = [&](const std::string& why) {
        throw ArchiveError("Cannot unpack archive " + Quoted(archivePath) + " into " + Quoted(outputDir) + ": " + why);
    };
    std::error_code ec;
    if (!fs::is_regular_file(archivePath, ec)) fail("no such file");
    // file_size returns the largest value on error, not 0; such a file goes on to zip_open, which
    // reports the reason.
    if (fs::file_size(archivePath, ec) == 0 && !ec) fail("no bytes at all");
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        // zip_open gives only a code, so an error object is built from it to get the text.
        zip_error_init_with_code(&error, code);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail(why);
    }
    return UnpackEntries(engine, archive.get(), outputDir, options);
}

} // namespace lumbera
