/*
 * Builds a zip archive from files held in memory. Add gathers pairs of path and content, and Write
 * passes them to libzip in path order as pointers into entries_, so the entries must not change
 * while Write runs. The archive is built under a side name and renamed onto the target as the last
 * step. Failures are reported through the error text and a false result.
 */
#include "tools/ZipWriter.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <system_error>

namespace lumbera {

namespace {

// The zip format keeps a local date and time without a zone; libzip converts with the local zone, so the
// instant that reads as 2020-01-01 00:00:00 here gives the same stored fields on every machine.
time_t FixedModificationTime() {
    std::tm tm{};
    tm.tm_year = 2020 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    // -1 lets mktime work out whether summer time holds on that date; a fixed 0 would shift the
    // hour in zones where January is in summer.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string ZipErrorText(zip_t* archive) { return zip_strerror(archive); }

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

void ZipWriter::Add(std::string path, std::string bytes) {
    // Keeps paths unique, which Write relies on: zip_file_add without the overwrite flag refuses a
    // name the archive already has.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == path; });
    if (it != entries_.end())
        it->second = std::move(bytes);
    else
        entries_.emplace_back(std::move(path), std::move(bytes));
}

bool ZipWriter::Write(const std::filesystem::path& path, std::string& error) const {
    if (entries_.empty()) {
        error = "an archive needs at least one file";
        return false;
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot make folder '" + path.parent_path().string() + "': " + ec.message();
        return false;
    }
    // In the target's own folder, so the final rename stays on one file system: "out/a.zip" is
    // built as "out/a.zip.partial".
    const std::filesystem::path partial = path.string() + ".partial";
    std::filesystem::remove(partial, ec);

    int code = 0;
    zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        error = "cannot create '" + partial.string() + "': " + ZipErrorText(code);
        return false;
    }
    std::vector<const std::pair<std::string, std::string>*> sorted;
    for (const auto& e : entries_) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

    const time_t mtime = FixedModificationTime();
    // Callers build the message first, so ZipErrorText still reads a live archive before
    // zip_discard frees it.
    auto fail = [&](std::string why) {
        error = std::move(why);
        zip_discard(archive);
        std::filesystem::remove(partial, ec);
        return false;
    };
    for (const auto* e : sorted) {
        // The buffer stays ours (freep 0) and alive until zip_close.
        zip_source_t* source = zip_source_buffer(archive, e->second.data(), e->second.size(), 0);
        if (!source) return fail("cannot add '" + e->first + "': " + ZipErrorText(archive));
        zip_int64_t index = zip_file_add(archive, e->first.c_str(), source, ZIP_FL_ENC_UTF_8);
        // The archive owns the source only once zip_file_add succeeds, so it is freed here but not
        // in the failure below.
        if (index < 0) {
            zip_source_free(source);
            return fail("cannot add '" + e->first + "': " + ZipErrorText(archive));
        }
        const auto i = zip_uint64_t(index);
        // The Unix mode sits in the upper 16 bits: octal 0100644 is 0x81A4, stored as 0x81A40000.
        if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(archive, i, mtime, 0) != 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16) != 0)
            return fail("cannot add '" + e->first + "': " + ZipErrorText(archive));
    }
    // Compression and writing happen here; a failed zip_close leaves the archive open, so fail may
    // still discard it.
    if (zip_close(archive) != 0) return fail("cannot write '" + path.string() + "': " + ZipErrorText(archive));
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        error = "cannot move the archive to '" + path.string() + "': " + ec.message();
        return false;
    }
    return true;
}

} // namespace lumbera
