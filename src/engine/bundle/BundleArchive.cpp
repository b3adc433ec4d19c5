#include "engine/bundle/BundleArchive.h"

#include <zip.h>

#include <filesystem>
#include <fstream>

namespace lumbera {

namespace {
// Far above any real asset; a damaged directory claiming more is refused instead of allocated.
constexpr zip_uint64_t kMaxEntrySize = zip_uint64_t(1) << 30;

bool StartsLikeZip(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}
} // namespace

struct BundleArchive::Handle {
    zip_t* zip = nullptr;
    ~Handle() {
        if (zip) zip_discard(zip);
    }
};

BundleArchive::BundleArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
BundleArchive::~BundleArchive() = default;

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "file not found";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a file";
        return nullptr;
    }
    // libzip takes an empty file for an empty archive; for a bundle it is just a broken file.
    if (std::filesystem::file_size(path, ec) == 0 && !ec) {
        error = "empty file";
        return nullptr;
    }
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        switch (code) {
        case ZIP_ER_NOZIP:
            error = StartsLikeZip(path) ? "truncated or damaged zip archive" : "not a zip archive";
            break;
        case ZIP_ER_INCONS:
            error = "truncated or damaged zip archive";
            break;
        case ZIP_ER_MEMORY:
            error = "out of memory";
            break;
        default: {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            error = std::string("cannot read the file: ") + zip_error_strerror(&e);
            zip_error_fini(&e);
        }
        }
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->zip = zip;
    return std::unique_ptr<BundleArchive>(new BundleArchive(std::move(handle)));
}

bool BundleArchive::Has(std::string_view entry) const {
    return zip_name_locate(handle_->zip, std::string(entry).c_str(), 0) >= 0;
}

bool BundleArchive::Read(std::string_view entry, std::string& out, std::string& error) const {
    const std::string name(entry);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(handle_->zip, name.c_str(), 0, &st) != 0) {
        error = "no file '" + name + "' in the archive";
        return false;
    }
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntrySize) {
        error = "entry '" + name + "' has no usable size";
        return false;
    }
    zip_file_t* file = zip_fopen(handle_->zip, name.c_str(), 0);
    if (!file) {
        error = "cannot read '" + name + "': " + zip_strerror(handle_->zip);
        return false;
    }
    out.assign(size_t(st.size), '\0');
    zip_uint64_t done = 0;
    bool ok = true;
    while (done < st.size) {
        zip_int64_t n = zip_fread(file, out.data() + done, st.size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += zip_uint64_t(n);
    }
    // Reading past the end makes libzip check the CRC of the whole entry.
    char extra;
    if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
    if (!ok) error = "damaged entry '" + name + "': " + zip_file_strerror(file);
    zip_fclose(file);
    if (!ok) out.clear();
    return ok;
}

} // namespace lumbera
