#pragma once

#include "content/ZipUnpacker.h"
#include "engine/scene/SceneObject.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera {

class ByteBuffer;
class Camera;
class Component;
class Engine;
class HttpGetRequest;
class ObjectTemplate;
class RectTransform;
class Texture;
class Transform;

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

    // Placement (GameUtilsPlacement.cpp). The members that act on a transform are given the scene object's
    // (scripts may pass either). Angles are degrees.

    // A copy of the template (or of a scene object) attached to parent, when given, keeping its world
    // placement, with local scale (1, 1, 1); null (and the engine's log line) when it cannot be built.
    static SceneObject* CopyUIPrefab(const ObjectTemplate& forCopy, Transform* parent);
    static SceneObject* CopyUIPrefab(Engine& engine, const SceneObject& forCopy, Transform* parent);
    // The world point as camera c shows it on the screen, in the local coordinates of rect. A rectangle under a
    // screen-space canvas lies in screen pixels; one under a world-space canvas is seen through the window
    // manager's UI camera. (0, 0) when the view ray misses the rectangle's plane or a world-space rectangle has
    // no live UI camera.
    static glm::vec2 World2UILocalPosition(Engine& engine, const Camera& c, const RectTransform& rect,
                                           const glm::vec3& worldPoint);
    // The object's component of that registered type, added when it has none. Throws std::runtime_error for a
    // type name the engine does not know.
    static Component& GetComponent(const std::string& t, SceneObject& go);
    template <class T> static T& GetComponent(SceneObject& go) {
        if (T* c = go.GetComponent<T>()) return *c;
        return *go.AddComponent<T>();
    }
    // The layer of that name (LayerNames); an unknown name is logged and changes nothing.
    static void SetLayer(Engine& engine, SceneObject& go, const std::string& layerName, bool includeChild);
    // With includeChild, every descendant too, depth first. A number outside 0 to 31 is logged and changes
    // nothing (an object there would be on no camera's layer).
    static void SetLayer(Engine& engine, SceneObject& go, int layerIndex, bool includeChild);

    static void GetPosition(const Transform& trans, float& x, float& y, float& z);
    static void SetPosition(Transform& trans, float x, float y, float z);
    static void SetPosition(Transform& trans, const glm::vec3& position);
    // Turns the transform the shortest way so that its up axis points along delta; a zero or not finite
    // direction points nowhere and leaves it unchanged.
    static void SetTransformUp(Transform& trans, const glm::vec3& delta);
    static void GetLocalPosition(const Transform& trans, float& x, float& y, float& z);
    static void SetLocalPosition(Transform& trans, float x, float y, float z);
    static void GetLocalScale(const Transform& trans, float& x, float& y, float& z);
    static void SetLocalScale(Transform& trans, float x, float y, float z);
    // Throw std::runtime_error when the transform is no UI rectangle.
    static void SetAnchoredPosition(Transform& trans, float x, float y);
    static void SetAnchoredPosition3D(Transform& trans, float x, float y, float z);
    // The rotation relative to the parent.
    static void GetEulerAngle(const Transform& trans, float& x, float& y, float& z);
    static void SetEulerAngle(Transform& trans, float x, float y, float z);
    // Faces the world point (x, its own world height, z), turning about the vertical only.
    static void LookAt(Transform& trans, float x, float z);
    // Faces the world point with world up kept up as far as it can be; nothing when the point is where the
    // transform is.
    static void LookAt(Transform& trans, float x, float y, float z);
    // Only logs "!!!!!".
    static void DelayShow(Engine& engine, SceneObject& go, float delay);
    // Whether a UI element lies under the current pointer (the first touch); false without a current event
    // system or a pointer.
    static bool IsInputTouchOverUI(Engine& engine);

    // A GET of the URL, not sent yet (HttpGetRequest.h).
    static HttpGetRequest NewHttpRequest(Engine& engine, const std::string& url,
                                         std::function<void(HttpGetRequest)> finishCall);
};

} // namespace lumbera
