#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumbera {

class ByteBuffer;
class Engine;
class Texture;

// The static utilities scripts reach through the `GameUtils` table. Every member takes the engine it acts in
// (its log, services and assets); each group of members lives in a file of its own (GameUtilsFiles.cpp,
// GameUtilsCapture.cpp, ...) and is registered for scripts in script_api.cpp.
class GameUtils {
public:
    GameUtils() = delete;

    // Files. Writes never throw: a failure is logged with its reason and the call returns.

    // Creates or truncates the file and writes all bytes; nothing at all when bytes is absent. The directory is
    // not created.
    static void SaveFileBytes(Engine& engine, const std::string& filepath,
                              const std::optional<std::vector<uint8_t>>& bytes);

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

    // Byte buffers (GameUtilsBuffers.cpp): a new empty one for writing, or one that reads the given bytes.
    static ByteBuffer NewByteBuffer();
    static ByteBuffer NewByteBuffer(const std::vector<uint8_t>& bytes);
};

} // namespace lumbera
