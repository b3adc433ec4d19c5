#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbera {

class FileWindow;

// The fixed part of an entry's local header, before its name and extra field.
inline constexpr size_t kZipLocalHeaderSize = 30;

// One file of a zip archive as its central directory describes it.
struct ZipEntry {
    std::string name;
    uint64_t localHeader = 0; // offset of its local header
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint16_t method = 0; // 0 stored, 8 deflated
    uint16_t flags = 0;  // bit 0: encrypted

    bool Encrypted() const { return (flags & 1) != 0; }
};

// The central directory of a zip archive (zip64 included), read and checked once: every record lies inside
// the directory, every entry's data before it, and no name appears twice. Entries are read elsewhere.
class ZipDirectory {
public:
    enum class Failure { NotZip, Damaged };

    // Nullopt with the failure when the file holds no readable directory.
    static std::optional<ZipDirectory> Read(FileWindow& file, Failure& failure);

    ZipDirectory(ZipDirectory&&) = default;
    ZipDirectory& operator=(ZipDirectory&&) = default;
    ZipDirectory(const ZipDirectory&) = delete; // the name table points into the entries
    ZipDirectory& operator=(const ZipDirectory&) = delete;

    const ZipEntry* Find(std::string_view name) const;
    const std::vector<ZipEntry>& Entries() const { return entries_; }
    // Where the directory starts: every entry's data ends before it.
    uint64_t DataEnd() const { return dataEnd_; }

private:
    ZipDirectory() = default;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::vector<ZipEntry> entries_;
    std::unordered_map<std::string_view, size_t, NameHash, std::equal_to<>> byName_; // views into entries_
    uint64_t dataEnd_ = 0;
};

} // namespace lumbera
