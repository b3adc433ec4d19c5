/*
 * Tests, loads, saves and deletes files and directories, and hashes file contents. Loading,
 * deleting and creating directories throw FileError on a failure, while saving writes it to the
 * engine's log and returns, so a caller of a save is not told. Both loaders share LoadExisting,
 * which keeps a missing file (nullopt) apart from an unreadable one (an exception). Text is saved
 * through the byte writer. Paths with a NUL character are refused before they reach the file
 * system.
 */
#include "base/FileRead.h"

#include "base/CFile.h"
#include "base/Quoted.h"
#include "base/Utf8.h"
#include "content/FileDigest.h"
#include "engine/scene/Engine.h"
#include "util/GameUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// The system would stop the name at the NUL and act on some other file.
void RefuseNul(const std::string& action, const std::string& path) {
    if (HoldsNul(path)) throw FileError("Cannot " + action + " " + Quoted(path) + ": the path holds a NUL character");
}

[[noreturn]] void Fail(const std::string& action, const std::string& path, const std::string& why) {
    throw FileError("Cannot " + action + " " + Quoted(path) + ": " + why);
}

// Nullopt when nothing is at the path (a dangling link included); other failures throw.
std::optional<std::string> LoadExisting(const std::string& filepath) {
    RefuseNul("load file", filepath);
    std::error_code ec;
    if (!fs::exists(filepath, ec)) {
        // These two codes mean that nothing is there; the second arises when a parent in the path
        // is a plain file, as in a.txt/b.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            Fail("load file", filepath, ec.message());
        return std::nullopt;
    }
    std::string why;
    std::optional<std::string> bytes = ReadWholeFile(filepath, &why);
    // A file that vanishes after the check above ends here as an exception, not as nullopt.
    if (!bytes) Fail("load file", filepath, why);
    return bytes;
}

} // namespace

// Links are followed, so a link to a regular file counts. A directory, a NUL in the path or a
// failed query gives false.
bool GameUtils::FileExists(const std::string& filepath) {
    std::error_code ec;
    return !HoldsNul(filepath) && fs::is_regular_file(filepath, ec);
}

void GameUtils::FileDelete(const std::string& filepath) {
    RefuseNul("delete file", filepath);
    std::error_code ec;
    // Looks at the link itself rather than its target, so a dangling link can still be deleted.
    const fs::file_status what = fs::symlink_status(filepath, ec);
    if (!fs::exists(what) || fs::is_directory(what)) return;
    // A false result with no error means the file went away in the meantime, which is as good as
    // deleted.
    if (!fs::remove(filepath, ec) && ec) Fail("delete file", filepath, ec.message());
}

std::optional<std::string> GameUtils::LoadFileText(const std::string& filepath) {
    std::optional<std::string> bytes = LoadExisting(filepath);
    if (!bytes) return std::nullopt;
    std::string_view view = *bytes;
    // Drops a UTF-8 byte order mark so that it does not become the first character of the text.
    // The view points into bytes, which must outlive it.
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    return DecodeUtf8Text(view);
}

// Returns the content exactly as stored, byte order mark included.
std::optional<std::vector<uint8_t>> GameUtils::LoadFileBytes(const std::string& filepath) {
    std::optional<std::string> bytes = LoadExisting(filepath);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

void GameUtils::SaveFileText(Engine& engine, const std::string& filepath, const std::optional<std::string>& data) {
    // Nullopt leaves the disk alone, whereas an empty string still creates an empty file or
    // empties an existing one.
    if (!data) return;
    SaveFileBytes(engine, filepath, std::vector<uint8_t>(data->begin(), data->end()));
}

void GameUtils::SaveFileBytes(Engine& engine, const std::string& filepath,
                              const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return;
    const auto fail = [&](const std::string& why) {
        engine.GetLog().Error("Cannot save file " + Quoted(filepath) + ": " + why);
    };
    if (HoldsNul(filepath)) return fail("the path holds a NUL character");
    // Cleared so that an old error code is not reported as the reason for this failure.
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filepath.c_str(), "wb"));
    if (!file) return fail(ErrnoReason(errno));
    // An empty vector may have a null data pointer, so fwrite is skipped for it.
    if (!bytes->empty() && std::fwrite(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return fail(ErrnoReason(errno));
    // Buffered bytes may reach the disk only now, so a successful fwrite alone does not prove the
    // save.
    if (std::fflush(file.get()) != 0) return fail(ErrnoReason(errno));
    // fclose reports what the flush could not (a full disk on a network file system).
    if (std::fclose(file.release()) != 0) return fail(ErrnoReason(errno));
}

void GameUtils::CreateDirectory(const std::string& path) {
    RefuseNul("create directory", path);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return;
    // Makes missing parent directories as well.
    fs::create_directories(path, ec);
    if (ec) Fail("create directory", path, ec.message());
}

void GameUtils::DeleteDirectory(const std::string& path) {
    RefuseNul("delete directory", path);
    std::error_code ec;
    // A missing path or a plain file is left alone without an error.
    if (!fs::is_directory(path, ec)) return;
    // A link to a directory goes, and what it points at stays.
    if (fs::is_symlink(path, ec)) {
        fs::remove(path, ec);
    } else {
        // Links inside the tree are removed as links, without following them.
        fs::remove_all(path, ec);
    }
    if (ec) Fail("delete directory", path, ec.message());
}

std::string GameUtils::MD5file(const std::string& file) {
    try {
        return FileMd5Hex(file);
    } catch (const std::exception& e) {
        // Whatever standard exception the digest raises, callers have only FileError to catch.
        throw FileError(std::string("md5file() fail, error:") + e.what());
    }
}

} // namespace lumbera
