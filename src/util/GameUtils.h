#pragma once

#include "content/ZipUnpacker.h"
#include "engine/scene/SceneObject.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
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
class Text;
class Texture;
class Transform;
struct TweenId;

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

    // Device, channel and analytics (GameUtilsDevice.cpp). The device facts come from the engine's device
    // information; every other member is one call of the host activity's method of the name given, with the
    // arguments in order. A failed host call throws JavaBridgeError with the bridge's text.

    static uint8_t GetLogonType() { return 2; }
    static uint8_t GetValidateFlags();
    // The advertising id exists on other platforms only.
    static std::string GetIDFA() { return {}; }
    // The OAID arrives on its own as a host message to the application root.
    static void GetOAID() {}
    // Each logs "系统版本: " / "设备型号: " followed by the text.
    static std::string GetOsVersion(Engine& engine);
    static std::string GetPhoneModel(Engine& engine);
    // "WIFI" through a local network, "4G" through the carrier's data network, "UnKnow" without a way out.
    static std::string GetNetType(Engine& engine);
    // A new random (version 4) GUID: 32 lowercase hex digits grouped 8-4-4-4-12 by hyphens.
    static std::string GetGuid();
    // The first four bytes of the device's last address, lowest byte first (192.168.1.20 is 0x1401A8C0); 0
    // when the device has no address.
    static uint32_t GetIP(Engine& engine);

    // "GetIMEI"; GetMachineID is the MD5 (32 lowercase hex digits) of its text.
    static std::string GetIMEI(Engine& engine);
    static std::string GetMachineID(Engine& engine);
    // "GetChannelInfo", logged as "ChannelInfo：" followed by the text.
    static std::string GetChannelInfo(Engine& engine);
    static std::string GetOperators(Engine& engine);
    static std::string GetTextFromClipboard(Engine& engine);

    static void CopyTextToClipboard(Engine& engine, const std::string& strText);
    static int32_t RequestPermission(Engine& engine, const std::string& permission, const std::string& warn,
                                     int32_t requestCode);
    // Logs "获取手机权限:" followed by the permissions.
    static void RequestPermissionList(Engine& engine, const std::string& permissions);
    // Logs "是否有权限:" followed by the permission.
    static bool HasPermission(Engine& engine, const std::string& permission);
    static void getLoginToken(Engine& engine, int32_t timeout);
    static void onKeyLogin(Engine& engine, int32_t timeout);
    // GoToApp and GoToALiWebApp both open the payment page ("h5Pay").
    static void GoToApp(Engine& engine, const std::string& appUrl);
    static void GoToALiWebApp(Engine& engine, const std::string& appUrl);
    static void GoToWebApp(Engine& engine, const std::string& appUrl);
    static void GoToBindZFB(Engine& engine, const std::string& appUrl);
    static void relaunchApp(Engine& engine);
    // "InitSDK", logged as "初始化sdk".
    static void OnInitSDK(Engine& engine);
    // Logs "initBugly:" followed by the three values separated by "|".
    static void initBugly(Engine& engine, const std::string& oaid, const std::string& appVersion,
                          const std::string& buildNumber);
    // Analytics reports, each logged with its label ("次日留存上报:", "注册上报:", "1充值上报:", "2充值上报:").
    static void RequestDaystep(Engine& engine, int32_t day);
    static void RequestRegister(Engine& engine, const std::string& platform);
    static void RequestOnPurchase(Engine& engine, const std::string& goodsType, const std::string& goodsName,
                                  const std::string& goodsId, int32_t count, const std::string& payChannel,
                                  const std::string& currency, bool isSuccess, int32_t amount);
    static void RequestOnPay(Engine& engine, int32_t amount);
    static void onSignIn(Engine& engine, const std::string& strText);
    static void onSignOff(Engine& engine);
    static void onPageStart(Engine& engine, const std::string& strText);
    static void onPageEnd(Engine& engine, const std::string& strText);
    static void onEventObject(Engine& engine, const std::string& eventId, const std::string& json);

    // The screen rotates on its own, yet to none of the four orientations.
    static void SetScreenAutoRotation(Engine& engine);

    // Numbers as text (GameUtilsFormat.cpp). Numbers are written in decimal with an optional "-" and no grouping
    // before the separators below are put in.

    // Groups of four digits from the right: 123456789 gives "1,2345,6789", -12345 gives "-1,2345".
    static std::string ToMoneyString(int64_t score);
    // Groups of three digits from the right: 1234567 gives "1,234,567".
    static std::string AddThousandSeparator(int32_t number);
    // The digits of the text (everything else, a minus sign too, dropped) as ToMoneyString; the empty text when
    // there are none or they make a number above the largest signed 64-bit one.
    static std::string ExceptMoneyString(const std::string& tempStr);
    // The text without its commas, also stored into aString (an empty text is left alone).
    static std::string RemoveComma(std::string& aString);
    // The amount in Chinese capital numerals (1000000000000 gives "壹万亿 ", every result ends with one space),
    // commas ignored. The empty text for an empty text, a leading "0", anything but digits, or above 16 digits.
    static std::string SwitchScoreString(const std::string& aString);

    // Texts (GameUtilsText.cpp). Texts are UTF-8; a character is one UTF-16 unit or a surrogate pair, a byte
    // that is not UTF-8 one character of its own. Characters from U+4E00 to U+9FFF are 2 wide, all others 1.

    static int32_t GetStringLength(const std::string& aString);
    // The characters before the first one at which the running width reaches lenth, then "..."; the whole text
    // when none reaches it. Malformed bytes of a cut text come out as U+FFFD.
    static std::string SubString(const std::string& aString, int32_t lenth);
    // Whether any character is outside ASCII.
    static bool IsHasChineseWords(const std::string& aString);
    // Every occurrence of originalStr (left to right, not overlapping) replaced by newStr (absent: removed). An
    // absent or empty str, or an absent or empty originalStr (nothing to look for), gives str unchanged.
    static std::optional<std::string> StringReplace(const std::optional<std::string>& str,
                                                    const std::optional<std::string>& originalStr,
                                                    const std::optional<std::string>& newStr);
    // Character arrays are UTF-16 units; an unpaired surrogate becomes U+FFFD.
    // The units as text; "?" with an error logged when there is no array.
    static std::string Char2String(Engine& engine, const std::optional<std::vector<uint16_t>>& chars);
    // The index of the first 0 unit, or the length when there is none.
    static int32_t GetCharEnd(const std::vector<uint16_t>& value);
    // The text of the units before the first 0; nullopt when the first unit is 0 or the array is empty.
    static std::optional<std::string> CharToString(const std::vector<uint16_t>& value);
    // MD5 in 32 lowercase hex digits of the text with every character above 127 written as one "?".
    static std::string GetMD5String(const std::string& strText);
    // MD5 in 32 uppercase hex digits of the text's UTF-8 (malformed bytes as U+FFFD). Throws
    // std::invalid_argument naming "password" when it is absent.
    static std::string MD5EncryptPassword(const std::optional<std::string>& password);

    // Bits and addresses (GameUtilsBits.cpp; IPToUInt32 and Char2String, which log, in GameUtilsLogging.cpp).

    // The four dot-separated whole numbers of the address with the first in the lowest byte: "1.2.3.4" gives
    // 67305985. Parts above 255 carry into the next byte. Throws std::invalid_argument for a part that is not a
    // 32-bit whole number and std::overflow_error when the parts make a value outside 32 bits unsigned; an
    // address of three parts or fewer is logged as "!!!!!!" and gives 0.
    static uint32_t IPToUInt32(Engine& engine, const std::string& address);
    // Whether bit (byteIndex mod 32) of from is set.
    static bool GetBitValue(int32_t from, int32_t byteIndex);
    // value with bit index set or cleared; throws std::out_of_range naming "index" for an index of 32 or more.
    static int32_t SetBitValue(int32_t value, uint16_t index, bool bitValue);
    // The quotient truncated toward zero, the remainder into result. Never fails: a divisor of 0 gives 0 and
    // the remainder a; -2147483648 / -1 gives -2147483648 and the remainder 0.
    static int32_t DivRem(int32_t a, int32_t b, int32_t& result);

    // Chance and animations (GameUtilsAnimations.cpp).

    // Uniform between min and max, both included, from the engine's random generator.
    static float Random(Engine& engine, float min, float max);
    // A tween of the label's text through the whole numbers from..to as AddThousandSeparator, over duration
    // seconds with the default ease; its target is the label.
    static TweenId DoNumber(Engine& engine, Text& target, int32_t from, int32_t to, float duration);
    // A tween of the label's colour to (r, g, b, 1); its target is the label.
    static TweenId DoTxtColor(Engine& engine, Text& target, float r, float g, float b, float duration);

    // Identity card numbers (GameUtilsIdCard.cpp): the 18-character form with its check character, or the
    // 15-digit form; digits, a region prefix, a real date. Any other length is false.
    static bool CheckIDCard(const std::string& Id);
    // Seventeen digits (the first not 0) and a check character (digit, "x" or "X") that matches them.
    static bool CheckIDCard18(const std::string& Id);
    // Fifteen digits, the first not 0, with a yyMMdd date (00 to 29 read as 2000 to 2029, else 19xx).
    static bool CheckIDCard15(const std::string& Id);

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
    // Passes the five values to the radar chart on the object, which redraws its value chart with them. Throws
    // std::runtime_error naming the object when it has no radar chart.
    static void SetRadar(SceneObject& go, float p1, float p2, float p3, float p4, float p5);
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
