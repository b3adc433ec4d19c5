#include "engine/bundle/ZipDirectory.h"

#include "engine/bundle/FileWindow.h"

#include <algorithm>

namespace lumbera {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64Size = 56;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kCentralSize = 46;
constexpr size_t kMaxComment = 0xFFFF;

// Little-endian fields of a record, read without running past its end.
class Fields {
public:
    explicit Fields(std::string_view bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    size_t Left() const { return bytes_.size() - at_; }
    uint64_t Get(size_t width) {
        if (Left() < width) {
            ok_ = false;
            at_ = bytes_.size();
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i) v |= uint64_t(uint8_t(bytes_[at_ + i])) << (8 * i);
        at_ += width;
        return v;
    }
    uint16_t U16() { return uint16_t(Get(2)); }
    uint32_t U32() { return uint32_t(Get(4)); }
    uint64_t U64() { return Get(8); }
    std::string_view Take(size_t n) {
        if (Left() < n) {
            ok_ = false;
            at_ = bytes_.size();
            return {};
        }
        std::string_view out = bytes_.substr(at_, n);
        at_ += n;
        return out;
    }
    void Skip(size_t n) { Take(n); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

uint32_t U32At(std::string_view bytes, size_t at) { return Fields(bytes.substr(at, 4)).U32(); }

// Where the directory is and how many records it holds, from the end records.
struct DirectorySpan {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t count = 0;
    uint64_t end = 0; // where the end records start: the directory must end before
};

// The zip64 end record a locator just before the classic end record points to.
bool ReadEnd64(FileWindow& file, uint64_t endAt, DirectorySpan& span) {
    if (endAt < kEnd64LocatorSize) return false;
    std::string_view bytes;
    if (!file.Read(endAt - kEnd64LocatorSize, kEnd64LocatorSize, bytes)) return false;
    Fields locator(bytes);
    if (locator.U32() != kEnd64LocatorSignature) return false;
    const uint32_t disk = locator.U32();
    const uint64_t recordAt = locator.U64();
    const uint32_t disks = locator.U32();
    if (disk != 0 || disks > 1 || recordAt > endAt - kEnd64LocatorSize) return false;
    if (!file.Read(recordAt, kEnd64Size, bytes)) return false;
    Fields record(bytes);
    if (record.U32() != kEnd64Signature) return false;
    record.Skip(8 + 2 + 2); // record size, versions
    const uint32_t thisDisk = record.U32(), directoryDisk = record.U32();
    const uint64_t onDisk = record.U64();
    span.count = record.U64();
    span.size = record.U64();
    span.offset = record.U64();
    span.end = recordAt;
    return record.Ok() && thisDisk == 0 && directoryDisk == 0 && onDisk == span.count;
}

// The span the end record at `at` of tail (which starts at tailStart in the file) describes.
bool SpanAt(FileWindow& file, std::string_view tail, uint64_t tailStart, size_t at, DirectorySpan& span) {
    Fields end(tail.substr(at));
    end.Skip(4);
    const uint16_t disk = end.U16(), directoryDisk = end.U16(), onDisk = end.U16(), count = end.U16();
    const uint32_t size = end.U32(), offset = end.U32();
    const uint16_t commentSize = end.U16();
    if (!end.Ok() || end.Left() < commentSize) return false;
    const uint64_t endAt = tailStart + at;
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        if (!ReadEnd64(file, endAt, span)) return false;
    } else {
        if (disk != 0 || directoryDisk != 0 || onDisk != count) return false;
        span = {offset, size, count, endAt};
    }
    return span.offset <= span.end && span.size <= span.end - span.offset && span.count <= span.size / kCentralSize;
}

// The zip64 extra field of a record replaces the 32-bit values that are saturated, in this order.
bool ApplyZip64(std::string_view extra, ZipEntry& e, bool bigSize, bool bigCompressed, bool bigOffset) {
    Fields blocks(extra);
    while (blocks.Left() >= 4) {
        const uint16_t id = blocks.U16(), length = blocks.U16();
        Fields data(blocks.Take(length));
        if (!blocks.Ok()) return false;
        if (id != 0x0001) continue;
        if (bigSize) e.size = data.U64();
        if (bigCompressed) e.compressedSize = data.U64();
        if (bigOffset) e.localHeader = data.U64();
        return data.Ok();
    }
    return !(bigSize || bigCompressed || bigOffset);
}

} // namespace

std::optional<ZipDirectory> ZipDirectory::Read(FileWindow& file, Failure& failure) {
    failure = Failure::NotZip;
    std::string_view head;
    // Without an end record it is damaged if it starts like a zip, else no zip at all.
    const bool startsLikeZip = file.Read(0, 4, head) && U32At(head, 0) == 0x04034b50;
    const Failure missing = startsLikeZip ? Failure::Damaged : Failure::NotZip;

    const uint64_t tailSize = std::min<uint64_t>(file.Size(), kEndSize + kMaxComment);
    const uint64_t tailStart = file.Size() - tailSize;
    std::string tail;
    {
        std::string_view view;
        if (tailSize < kEndSize || !file.Read(tailStart, size_t(tailSize), view)) {
            failure = missing;
            return std::nullopt;
        }
        tail.assign(view); // the directory reads below move the window
    }
    // The last end record that describes a directory inside the file; a comment may hold the signature too.
    DirectorySpan span;
    bool found = false;
    for (size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (U32At(tail, at) == kEndSignature && SpanAt(file, tail, tailStart, at, span)) {
            found = true;
            break;
        }
    }
    if (!found) {
        failure = missing;
        return std::nullopt;
    }

    failure = Failure::Damaged;
    std::string_view records;
    if (!file.Read(span.offset, size_t(span.size), records)) return std::nullopt;
    ZipDirectory dir;
    dir.dataEnd_ = span.offset;
    dir.entries_.reserve(size_t(span.count));
    Fields all(records);
    for (uint64_t i = 0; i < span.count; ++i) {
        Fields r(all.Take(kCentralSize));
        if (r.U32() != kCentralSignature) return std::nullopt;
        r.Skip(2 + 2); // versions
        ZipEntry e;
        e.flags = r.U16();
        e.method = r.U16();
        r.Skip(2 + 2); // time, date
        e.crc = r.U32();
        e.compressedSize = r.U32();
        e.size = r.U32();
        const uint16_t nameSize = r.U16(), extraSize = r.U16(), commentSize = r.U16();
        const uint16_t disk = r.U16();
        r.Skip(2 + 4); // attributes
        e.localHeader = r.U32();
        const std::string_view name = all.Take(nameSize);
        const std::string_view extra = all.Take(extraSize);
        all.Skip(commentSize);
        if (!r.Ok() || !all.Ok()) return std::nullopt;
        if (!ApplyZip64(extra, e, e.size == 0xFFFFFFFF, e.compressedSize == 0xFFFFFFFF, e.localHeader == 0xFFFFFFFF))
            return std::nullopt;
        if (disk != 0 && disk != 0xFFFF) return std::nullopt;
        // Its local header and data lie before the directory (the header's own name and extra fields are
        // checked when the entry is read).
        if (e.localHeader > dir.dataEnd_ || kZipLocalHeaderSize > dir.dataEnd_ - e.localHeader ||
            e.compressedSize > dir.dataEnd_ - e.localHeader - kZipLocalHeaderSize)
            return std::nullopt;
        e.name.assign(name);
        dir.entries_.push_back(std::move(e));
    }
    dir.byName_.reserve(dir.entries_.size());
    for (size_t i = 0; i < dir.entries_.size(); ++i)
        if (!dir.byName_.emplace(dir.entries_[i].name, i).second) return std::nullopt; // one name, two files
    return dir;
}

const ZipEntry* ZipDirectory::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

} // namespace lumbera
