/*
 * Opens a zip archive and extracts single entries on request. Open checks the path and builds a
 * State from a FileWindow and a ZipDirectory. Each read then looks the name up in the directory,
 * finds the bytes through the entry's local header, copies or inflates them and compares the CRC.
 * The window and the inflate stream are shared by all reads and change as they run, so reads on
 * one archive must not overlap even though Read is const.
 */
#include "engine/bundle/BundleArchive.h"

#include "base/Quoted.h"
#include "engine/bundle/FileWindow.h"
#include "engine/bundle/ZipDirectory.h"

#include <zlib.h>

#include <filesystem>

namespace lumbera {

namespace {
// Far above any real asset; a damaged directory claiming more is refused instead of allocated.
constexpr uint64_t kMaxEntrySize = uint64_t(1) << 30;
// Deflate expands at most about 1032 times; an entry claiming more is damaged, not a bomb to allocate for.
constexpr uint64_t kMaxInflateRatio = 1032;
// The bytes 'P', 'K', 3, 4 read as a little-endian number.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// Builds a number of up to four bytes, lowest byte first: 50 4B 03 04 gives 0x04034b50. The
// uint8_t cast keeps bytes of 0x80 and above from being sign-extended over the higher bits.
// Nothing is bounds-checked, so at + width must lie within bytes.
uint32_t Le(std::string_view bytes, size_t at, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

} // namespace

// Named, not anonymous: BundleArchive::State holds one, and a member of an anonymous type would give the
// State internal linkage in part.
namespace bundle_archive_detail {

// A raw-deflate stream kept for the archive's life and reset per entry, so an entry costs no allocation.
class Inflater {
public:
    Inflater() = default;
    ~Inflater() {
        if (ready_) inflateEnd(&stream_);
    }
    // zlib's internal state is owned through stream_, so a copy would end the same stream twice.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates all of in into exactly out.size() bytes; false with why otherwise.
    bool Run(std::string_view in, std::string& out, std::string& why) {
        if (!ready_) {
            stream_ = {};
            // Negative window bits select raw deflate, without the zlib header and trailer, which
            // is the form zip entries use.
            if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
                why = "out of memory";
                return false;
            }
            ready_ = true;
        } else {
            // Keeps the allocated state but forgets the previous entry, including an error it may
            // have stopped on.
            inflateReset(&stream_);
        }
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream_.avail_in = uInt(in.size());
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = uInt(out.size());
        // Input and output are both complete, so one call has to finish the stream; any status but
        // Z_STREAM_END is a failure.
        const int status = inflate(&stream_, Z_FINISH);
        // Tells the failures apart. With a size of 100, data that unpacks to 80 ends with 20 bytes
        // still free, while data that unpacks to 120 fills the output before the stream ends.
        const bool full = stream_.avail_out == 0;
        if (status == Z_STREAM_END && full) return true;
        if (status == Z_STREAM_END)
            why = "less data than its size";
        else if ((status == Z_OK || status == Z_BUF_ERROR) && full)
            why = "more data than its size";
        else if (status == Z_OK || status == Z_BUF_ERROR)
            why = "its compressed data ends early";
        else if (status == Z_MEM_ERROR)
            why = "out of memory";
        else
            why = "invalid compressed data";
        return false;
    }

private:
    z_stream stream_{};
    // True once inflateInit2 has succeeded; only then is there a state to reset or end.
    bool ready_ = false;
};

} // namespace bundle_archive_detail

struct BundleArchive::State {
    State(FileWindow f, ZipDirectory d) : file(std::move(f)), directory(std::move(d)) {}

    FileWindow file;
    ZipDirectory directory;
    bundle_archive_detail::Inflater inflater;

    // The entry's stored bytes, found through its local header.
    bool Stored(const ZipEntry& e, std::string_view& out, std::string& why) {
        std::string_view header;
        if (!file.Read(e.localHeader, kZipLocalHeaderSize, header) || Le(header, 0, 4) != kLocalSignature) {
            why = "no local header";
            return false;
        }
        // The fields are copied out now because the next file.Read may replace the buffer that
        // header points into.
        const uint32_t method = Le(header, 8, 2);
        const uint64_t nameSize = Le(header, 26, 2), extraSize = Le(header, 28, 2);
        // The local header carries its own name and extra lengths, so the data position is
        // computed from them: a header at 1000 with 30 fixed bytes, a 10-byte name and no extra
        // field puts the data at 1040.
        const uint64_t dataAt = e.localHeader + kZipLocalHeaderSize + nameSize + extraSize;
        // dataAt is compared with DataEnd() first so that the subtraction cannot wrap below zero.
        if (method != e.method || dataAt > directory.DataEnd() || e.compressedSize > directory.DataEnd() - dataAt) {
            why = "its local header does not match the directory";
            return false;
        }
        std::string_view name;
        if (!file.Read(e.localHeader + kZipLocalHeaderSize, size_t(nameSize), name) || name != e.name) {
            why = "its local header does not match the directory";
            return false;
        }
        // out views a buffer of file and is valid only until the next file.Read.
        if (!file.Read(dataAt, size_t(e.compressedSize), out)) {
            why = "cannot read its data";
            return false;
        }
        return true;
    }

    // Extracts one entry, testing the directory's claims before any memory is sized by them. On
    // failure out may hold partial or wrong bytes; BundleArchive::Read clears it.
    bool Read(const ZipEntry& e, std::string& out, std::string& why) {
        if (e.Encrypted()) {
            why = "it is encrypted";
            return false;
        }
        // The branches below treat whatever is not stored as deflated, so other methods must stop
        // here.
        if (e.method != kStored && e.method != kDeflated) {
            why = "compression method " + std::to_string(e.method) + " is not supported";
            return false;
        }
        // A stored entry has equal sizes. A deflated one of 1000 bytes may claim at most 1000 *
        // 1032 + 64 = 1032064 bytes.
        if (e.size > kMaxEntrySize || (e.method == kStored && e.size != e.compressedSize) ||
            (e.method == kDeflated && e.size > e.compressedSize * kMaxInflateRatio + 64)) {
            why = "its sizes are not plausible";
            return false;
        }
        std::string_view data;
        if (!Stored(e, data, why)) return false;
        if (e.method == kStored) {
            out.assign(data);
        } else {
            // Run takes out.size() as the exact length to produce, so the size is set first.
            out.resize(size_t(e.size));
            if (!inflater.Run(data, out, why)) return false;
        }
        // The checksum covers the unpacked bytes, whichever method was used. The kMaxEntrySize
        // test keeps the length within uInt.
        if (uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size()))) != e.crc) {
            why = "checksum mismatch";
            return false;
        }
        return true;
    }
};

BundleArchive::BundleArchive(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because deleting the unique_ptr's State needs the complete type, which the header
// only declares.
BundleArchive::~BundleArchive() = default;

std::unique_ptr<BundleArchive> BundleArchive::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // A path whose status cannot be read, for example for lack of permission, is reported as not
    // found too.
    if (ec || !std::filesystem::exists(status)) {
        error = "file not found";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a file";
        return nullptr;
    }
    std::string why;
    std::optional<FileWindow> file = FileWindow::Open(path, why);
    if (!file) {
        error = "cannot read the file: " + why;
        return nullptr;
    }
    // An empty file would read as no archive at all; for a bundle it is just a broken file.
    if (file->Size() == 0) {
        error = "empty file";
        return nullptr;
    }
    ZipDirectory::Failure failure;
    std::optional<ZipDirectory> directory = ZipDirectory::Read(*file, failure);
    if (!directory) {
        error = failure == ZipDirectory::Failure::NotZip ? "not a zip archive" : "truncated or damaged zip archive";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<BundleArchive>(
        new BundleArchive(std::make_unique<State>(std::move(*file), std::move(*directory))));
}

// Consults the directory only; a true result does not promise that Read succeeds.
bool BundleArchive::Has(std::string_view entry) const { return state_->directory.Find(entry) != nullptr; }

// A missing entry leaves out as it was; an entry that fails to extract leaves it empty.
bool BundleArchive::Read(std::string_view entry, std::string& out, std::string& error) const {
    const ZipEntry* e = state_->directory.Find(entry);
    if (!e) {
        error = "no file " + Quoted(entry) + " in the archive";
        return false;
    }
    std::string why;
    if (!state_->Read(*e, out, why)) {
        out.clear();
        error = "damaged entry " + Quoted(entry) + ": " + why;
        return false;
    }
    return true;
}

} // namespace lumbera
