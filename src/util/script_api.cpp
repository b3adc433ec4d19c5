/*
 * Makes the GameUtils helpers and the HttpGetRequest type available to Lua under fixed names.
 * RegisterUtilScriptApi is the way in: it binds the static members and then the request type that
 * NewHttpRequest returns. Members whose C++ form does not suit the binding get a small wrapper or
 * a typed pointer first, and OnObject derives forms that take a scene object from those that take
 * a transform. Several functions listed under one name are the alternative signatures of that
 * name. Nothing here holds state between calls.
 */
#include "util/script_api.h"

#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/template/ObjectTemplate.h"
#include "engine/tween/TweenId.h"
#include "engine/ui/Text.h"
#include "net/ByteBuffer.h"
#include "script/binding/Binding.h"
#include "util/GameUtils.h"
#include "util/HttpGetRequest.h"

namespace lumbera {

namespace {

// This and NewByteBufferOver give each way of calling NewByteBuffer a function with a single
// signature, which can then be named as a template argument. Both are bound under the one script
// name.
ByteBuffer NewEmptyByteBuffer() { return GameUtils::NewByteBuffer(); }
ByteBuffer NewByteBufferOver(const std::vector<uint8_t>& bytes) { return GameUtils::NewByteBuffer(bytes); }
// Scripts hold streams of bytes as byte buffers.
void UnzipBuffer(Engine& engine, const ByteBuffer& buffer, const std::string& outputPath) {
    // The script name UnzipOneFile leads here, and so to UnzipFileByBytes with the buffer's
    // content.
    GameUtils::UnzipFileByBytes(engine, buffer.Content(), outputPath);
}
// A script's string is immutable: the text without commas comes back as the result.
std::string RemoveCommaOf(std::string aString) { return GameUtils::RemoveComma(aString); }

// A member that acts on a transform, taking the scene object instead (its transform).
template <auto F> struct OnObject;
// Takes the signature of F apart: R is the result, Tr the transform type with its constness, and A
// the remaining parameters. For GetLocalScale, Tr is const Transform and A is three float
// references, so Call takes a SceneObject and three float references. A member whose first
// parameter is not an lvalue reference does not match and fails to compile.
template <class R, class Tr, class... A, R (*F)(Tr&, A...)> struct OnObject<F> {
    // A comes from F's signature, not from the call, so forwarding keeps a float& a reference.
    // That is how the values written by getters such as GetPosition reach the caller's variables.
    static R Call(SceneObject& go, A... args) { return F(go.GetTransform(), std::forward<A>(args)...); }
};
// An ordinary function pointer, so it can stand in a binding list beside the member it was made
// from.
template <auto F> inline constexpr auto kOnObject = &OnObject<F>::Call;

using Xyz = void (*)(Transform&, float, float, float);
// SetPosition, LookAt and SetLayer are overloaded, and a bare name would not tell the compiler
// which one is meant. The declared pointer type or the cast picks exactly one, and a changed
// signature in GameUtils then fails to compile here.
constexpr Xyz kSetPosition = &GameUtils::SetPosition;
// The vector form is bound for transforms only; it has no counterpart that takes a scene object.
constexpr auto kSetPositionAt = static_cast<void (*)(Transform&, const glm::vec3&)>(&GameUtils::SetPosition);
constexpr Xyz kLookAt = &GameUtils::LookAt;
// The form with two numbers, x and z, which looks level at the transform's own height.
constexpr auto kLookAtLevel = static_cast<void (*)(Transform&, float, float)>(&GameUtils::LookAt);
// Finds the layer by its name; kSetLayerNumber takes the number itself. Both are bound as SetLayer
// and both leave the object alone when the layer is unknown or out of range.
constexpr auto kSetLayerNamed =
    static_cast<void (*)(Engine&, SceneObject&, const std::string&, bool)>(&GameUtils::SetLayer);
constexpr auto kSetLayerNumber = static_cast<void (*)(Engine&, SceneObject&, int, bool)>(&GameUtils::SetLayer);

// The parent of a copy may be given as a scene object, a transform or nothing.
SceneObject* CopyTemplate(const ObjectTemplate& forCopy, Transform* parent) {
    // A null parent is allowed and leaves the copy where Instantiate put it, with its local scale
    // set to 1.
    return GameUtils::CopyUIPrefab(forCopy, parent);
}
// Takes a reference, so there must be a parent object; its transform becomes the parent of the
// copy. The case without a parent belongs to CopyTemplate.
SceneObject* CopyTemplateUnder(const ObjectTemplate& forCopy, SceneObject& parent) {
    return GameUtils::CopyUIPrefab(forCopy, &parent.GetTransform());
}
// Copies a live scene object rather than a template. The engine does the instantiating here, which
// is why it is a parameter.
SceneObject* CopyObject(Engine& engine, const SceneObject& forCopy, Transform* parent) {
    return GameUtils::CopyUIPrefab(engine, forCopy, parent);
}
// Like CopyTemplateUnder, but for a live object. All four wrappers end in the same attach step, so
// the parent and scale rules do not depend on which one was chosen.
SceneObject* CopyObjectUnder(Engine& engine, const SceneObject& forCopy, SceneObject& parent) {
    return GameUtils::CopyUIPrefab(engine, forCopy, &parent.GetTransform());
}
// Turns the reference into a pointer for the binding. The pointer is never null, because
// GetComponent throws when the type can be neither found nor added.
Component* GetOrAddComponent(const std::string& t, SceneObject& go) { return &GameUtils::GetComponent(t, go); }

// The script gets a request in state 0 and has to call Send itself; until then its Uri can still
// be changed.
HttpGetRequest NewRequest(Engine& engine, const std::string& url, std::function<void(HttpGetRequest)> finishCall) {
    return GameUtils::NewHttpRequest(engine, url, std::move(finishCall));
}
// This and the three accessors below return copies, whereas the class returns references into the
// shared request data. What a script receives therefore does not change or dangle when the request
// is altered or freed.
std::string UriOf(const HttpGetRequest& r) { return r.Uri(); }
std::string TextOf(const HttpGetRequest& r) { return r.Text(); }
std::string MessageOf(const HttpGetRequest& r) { return r.Message(); }
std::string ExceptionOf(const HttpGetRequest& r) { return r.Exception(); }
// Compares identity, not content: two requests for the same URL differ, while the value passed to
// the completion function equals the one the script sent.
bool SameRequest(const HttpGetRequest& a, const HttpGetRequest& b) { return a == b; }

// State is exposed as a plain number: 0 initial, 1 processing, 2 finished, 3 error, 4 aborted.
// IsDone holds from 2 upwards, so it is also true after an error or an abort, and a script must
// read State to know whether the transfer succeeded.
void RegisterHttpGetRequest(lua_State* L) {
    // Uri is the one property with a setter, and that setter throws once the request was sent.
    // Without the __eq entry, Lua would compare separate userdata by identity, and copies of one
    // request would look different.
    script::Class<HttpGetRequest>(L, "HttpGetRequest")
        .Property<&UriOf, &HttpGetRequest::SetUri>("Uri")
        .Property<&HttpGetRequest::StateValue>("State")
        .Property<&HttpGetRequest::IsDone>("IsDone")
        .Property<&HttpGetRequest::StatusCode>("StatusCode")
        .Property<&MessageOf>("Message")
        .Property<&TextOf>("Text")
        .Property<&HttpGetRequest::Bytes>("Bytes")
        .Property<&ExceptionOf>("Exception")
        .Method<&HttpGetRequest::Send>("Send")
        .Method<&HttpGetRequest::Abort>("Abort")
        .Meta<&SameRequest>("__eq");
}

} // namespace

// The quoted names are what scripts call, so changing one breaks its callers, while a C++ member
// can be renamed by editing its entry alone. Names with both forms list the scene object form
// directly before its transform form; SetTransformUp is bound for a transform only. LookAt carries
// four entries: two numbers or three, each for an object and for a transform.
void RegisterUtilScriptApi(lua_State* L) {
    script::Class<GameUtils>(L, "GameUtils")
        .Static<&GameUtils::FileExists>("FileExists")
        .Static<&GameUtils::FileDelete>("FileDelete")
        .Static<&GameUtils::LoadFileText>("LoadFileText")
        .Static<&GameUtils::LoadFileBytes>("LoadFileBytes")
        .Static<&GameUtils::SaveFileText>("SaveFileText")
        .Static<&GameUtils::SaveFileBytes>("SaveFileBytes")
        .Static<&GameUtils::CreateDirectory>("CreateDirectory")
        .Static<&GameUtils::DeleteDirectory>("DeleteDirectory")
        .Static<&GameUtils::MD5file>("MD5file")
        .Static<&GameUtils::UnzipFileByPath>("UnzipFileByPath")
        .Static<&GameUtils::UnzipFileByBytes>("UnzipFileByBytes")
        .Static<&UnzipBuffer>("UnzipOneFile")
        .Static<&GameUtils::CaptureScreen>("CaptureScreen")
        .Static<&GameUtils::CaptureScreenAndSave>("CaptureScreenAndSave")
        .Static<&GameUtils::CaptureScreenAndRotateSave>("CaptureScreenAndRotateSave")
        .Static<&GameUtils::RotateTexture>("RotateTexture")
        .Static<&GameUtils::GetAppVersion>("GetAppVersion")
        .Static<&NewEmptyByteBuffer, &NewByteBufferOver>("NewByteBuffer")
        .Static<&CopyTemplate, &CopyTemplateUnder, &CopyObject, &CopyObjectUnder>("CopyUIPrefab")
        .Static<&GameUtils::World2UILocalPosition>("World2UILocalPosition")
        .Static<&GetOrAddComponent>("GetComponent")
        .Static<kSetLayerNamed, kSetLayerNumber>("SetLayer")
        .Static<kOnObject<&GameUtils::GetPosition>, &GameUtils::GetPosition>("GetPosition")
        .Static<kOnObject<kSetPosition>, kSetPosition, kSetPositionAt>("SetPosition")
        .Static<&GameUtils::SetTransformUp>("SetTransformUp")
        .Static<kOnObject<&GameUtils::GetLocalPosition>, &GameUtils::GetLocalPosition>("GetLocalPosition")
        .Static<kOnObject<&GameUtils::SetLocalPosition>, &GameUtils::SetLocalPosition>("SetLocalPosition")
        .Static<kOnObject<&GameUtils::GetLocalScale>, &GameUtils::GetLocalScale>("GetLocalScale")
        .Static<kOnObject<&GameUtils::SetLocalScale>, &GameUtils::SetLocalScale>("SetLocalScale")
        .Static<kOnObject<&GameUtils::SetAnchoredPosition>, &GameUtils::SetAnchoredPosition>("SetAnchoredPosition")
        .Static<kOnObject<&GameUtils::SetAnchoredPosition3D>, &GameUtils::SetAnchoredPosition3D>(
            "SetAnchoredPosition3D")
        .Static<kOnObject<&GameUtils::GetEulerAngle>, &GameUtils::GetEulerAngle>("GetEulerAngle")
        .Static<kOnObject<&GameUtils::SetEulerAngle>, &GameUtils::SetEulerAngle>("SetEulerAngle")
        .Static<kOnObject<kLookAtLevel>, kLookAtLevel, kOnObject<kLookAt>, kLookAt>("LookAt")
        .Static<&GameUtils::SetRadar>("SetRadar")
        .Static<&GameUtils::DelayShow>("DelayShow")
        .Static<&GameUtils::IsInputTouchOverUI>("IsInputTouchOverUI")
        .Static<&NewRequest>("NewHttpRequest")
        .Static<&GameUtils::GetLogonType>("GetLogonType")
        .Static<&GameUtils::GetValidateFlags>("GetValidateFlags")
        .Static<&GameUtils::GetIDFA>("GetIDFA")
        .Static<&GameUtils::GetOAID>("GetOAID")
        .Static<&GameUtils::GetOsVersion>("GetOsVersion")
        .Static<&GameUtils::GetPhoneModel>("GetPhoneModel")
        .Static<&GameUtils::GetNetType>("GetNetType")
        .Static<&GameUtils::GetGuid>("GetGuid")
        .Static<&GameUtils::GetIP>("GetIP")
        .Static<&GameUtils::GetIMEI>("GetIMEI")
        .Static<&GameUtils::GetMachineID>("GetMachineID")
        .Static<&GameUtils::GetChannelInfo>("GetChannelInfo")
        .Static<&GameUtils::GetOperators>("GetOperators")
        .Static<&GameUtils::GetTextFromClipboard>("GetTextFromClipboard")
        .Static<&GameUtils::CopyTextToClipboard>("CopyTextToClipboard")
        .Static<&GameUtils::RequestPermission>("RequestPermission")
        .Static<&GameUtils::RequestPermissionList>("RequestPermissionList")
        .Static<&GameUtils::HasPermission>("HasPermission")
        .Static<&GameUtils::getLoginToken>("getLoginToken")
        .Static<&GameUtils::onKeyLogin>("onKeyLogin")
        .Static<&GameUtils::GoToApp>("GoToApp")
        .Static<&GameUtils::GoToALiWebApp>("GoToALiWebApp")
        .Static<&GameUtils::GoToWebApp>("GoToWebApp")
        .Static<&GameUtils::GoToBindZFB>("GoToBindZFB")
        .Static<&GameUtils::relaunchApp>("relaunchApp")
        .Static<&GameUtils::OnInitSDK>("OnInitSDK")
        .Static<&GameUtils::initBugly>("initBugly")
        .Static<&GameUtils::RequestDaystep>("RequestDaystep")
        .Static<&GameUtils::RequestRegister>("RequestRegister")
        .Static<&GameUtils::RequestOnPurchase>("RequestOnPurchase")
        .Static<&GameUtils::RequestOnPay>("RequestOnPay")
        .Static<&GameUtils::onSignIn>("onSignIn")
        .Static<&GameUtils::onSignOff>("onSignOff")
        .Static<&GameUtils::onPageStart>("onPageStart")
        .Static<&GameUtils::onPageEnd>("onPageEnd")
        .Static<&GameUtils::onEventObject>("onEventObject")
        .Static<&GameUtils::SetScreenAutoRotation>("SetScreenAutoRotation")
        .Static<&GameUtils::ToMoneyString>("ToMoneyString")
        .Static<&GameUtils::AddThousandSeparator>("AddThousandSeparator")
        .Static<&GameUtils::ExceptMoneyString>("ExceptMoneyString")
        .Static<&RemoveCommaOf>("RemoveComma")
        .Static<&GameUtils::SwitchScoreString>("SwitchScoreString")
        .Static<&GameUtils::GetStringLength>("GetStringLength")
        .Static<&GameUtils::SubString>("SubString")
        .Static<&GameUtils::IsHasChineseWords>("IsHasChineseWords")
        .Static<&GameUtils::StringReplace>("StringReplace")
        .Static<&GameUtils::Char2String>("Char2String")
        .Static<&GameUtils::CharToString>("CharToString")
        .Static<&GameUtils::GetCharEnd>("GetCharEnd")
        .Static<&GameUtils::GetMD5String>("GetMD5String")
        .Static<&GameUtils::MD5EncryptPassword>("MD5EncryptPassword")
        .Static<&GameUtils::IPToUInt32>("IPToUInt32")
        .Static<&GameUtils::GetBitValue>("GetBitValue")
        .Static<&GameUtils::SetBitValue>("SetBitValue")
        .Static<&GameUtils::Random>("Random")
        .Static<&GameUtils::DoNumber>("DoNumber")
        .Static<&GameUtils::DoTxtColor>("DoTxtColor")
        .Static<&GameUtils::CheckIDCard>("CheckIDCard");
    // Needed for the result of NewHttpRequest: this registration gives a script the request's
    // properties together with Send and Abort. It must have run on the same Lua state before a
    // script makes a request.
    RegisterHttpGetRequest(L);
}

} // namespace lumbera
