#pragma once

#include "content/ZipUnpacker.h"

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera {

class ByteBuffer;
class Engine;
class Texture;

// The static utilities scripts reach through the `GameUtils` table. Every member takes the engine it acts in
// (its log, services and assets); each group of members lives in a file of its own (GameUtilsFiles.cpp,
// GameUtilsCapture.cpp, ...) and is registered for scripts in script_api.cpp.
// A file member that could not do its job, with the path and the system's reason in the message.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GameUtils {
public:
    GameUtils() = delete;

    // Files. Paths are used as given; a path holding a NUL is refused (the system would stop the name there and
    // act on another file). Saves never throw: a failure is logged with its reason and the call returns. The
    // other members throw FileError for a failure other than a missing file.

    // False for a missing file, a directory, or a path that cannot be looked at.
    static bool FileExists(const std::string& filepath);
    // Deletes the file when it exists (a directory is not a file and is left alone).
    static void FileDelete(const std::string& filepath);
    // The whole file as UTF-8 text, a leading byte order mark dropped; nullopt when no file is there.
    static std::optional<std::string> LoadFileText(const std::string& filepath);
    // The whole file; nullopt when no file is there.
    static std::optional<std::vector<uint8_t>> LoadFileBytes(const std::string& filepath);
    // SaveFileBytes of the text's bytes (UTF-8, no byte order mark); nothing at all when data is absent.
    static void SaveFileText(Engine& engine, const std::string& filepath, const std::optional<std::string>& data);

    // Creates or truncates the file and writes all bytes; nothing at all when bytes is absent. The directory is
    // not created.
    static void SaveFileBytes(Engine& engine, const std::string& filepath,
                              const std::optional<std::vector<uint8_t>>& bytes);

    // Creates the directory with its missing parents; nothing when it exists.
    static void CreateDirectory(const std::string& path);
    // Deletes the directory with everything in it (symbolic links inside are removed, not followed); nothing
    // when no directory is there.
    static void DeleteDirectory(const std::string& path);
    // The MD5 of the file's bytes in 32 lowercase hex digits. Throws FileError "md5file() fail, error:<cause>".
    static std::string MD5file(const std::string& file);

    // Archives. Every entry of a zip archive is unpacked under the output directory (made when missing). An
    // entry that cannot be written, or would land outside the directory (an absolute name, a ".." segment, a
    // symbolic-link entry, a path through a symbolic link), is logged as "解压错误: <why>" and skipped; data
    // that is not a whole zip archive throws ArchiveError. Entry names
    // without the archive's UTF-8 flag are taken as UTF-8. Nothing at all for an empty output path.

    // Throws FileError when the archive file cannot be opened.
    static void UnzipFileByPath(Engine& engine, const std::string& _inputFile, const std::string& _outputPath);
    static void UnzipFileByBytes(Engine& engine, const std::vector<uint8_t>& bytes, const std::string& _outputPath);
    // The archive is read from the stream to its end; nothing at all for a null stream.
    static void UnzipOneFile(Engine& engine, std::istream* _inputStream, const std::string& _outputPath);

    // Screen captures. The rectangle is in screen pixels from the screen's lower-left corner; each of x, y, w
    // and h is truncated toward zero. A rectangle reaching past the screen keeps what lies on it and is black
    // elsewhere (one warning). A rectangle that is not finite, truncates to a side below 1 or above
    // kMaxCaptureSide, or a screen that cannot be read is logged as an error and captures nothing.

    static constexpr int kMaxCaptureSide = 16384;

    // A new opaque texture of the rectangle, its top row the rectangle's top; null when nothing was captured.
    static Texture* CaptureScreen(Engine& engine, float x, float y, float w, float h);
    // The capture as JPEG (quality 75) through SaveFileBytes.
    static void CaptureScreenAndSave(Engine& engine, float x, float y, float w, float h, const std::string& mFilePath);
    // The capture turned a quarter clockwise, as JPEG through SaveFileBytes.
    static void CaptureScreenAndRotateSave(Engine& engine, float x, float y, float w, float h,
                                           const std::string& mFilePath);
    // A new texture of the source turned a quarter clockwise (W x H becomes H x W); the source is unchanged.
    static Texture* RotateTexture(Engine& engine, const Texture& texture);

    // The application's version text: config.json "appVersion" (GameUtilsApp.cpp).
    static std::string GetAppVersion(Engine& engine);

    // Byte buffers (GameUtilsBuffers.cpp): a new empty one for writing, or one that reads the given bytes.
    static ByteBuffer NewByteBuffer();
    static ByteBuffer NewByteBuffer(const std::vector<uint8_t>& bytes);
};

} // namespace lumbera
