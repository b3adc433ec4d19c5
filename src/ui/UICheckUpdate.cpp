/*
 * Runs the update screen, from reading the local file list to starting the game. Start loads the
 * local list or discards old downloads, FetchList gets the server's list, a signature check
 * follows when a key is configured, and Compare queues the files whose digests differ. The steps
 * are chained by request callbacks and message box answers, so none of them blocks. The queue, the
 * two digest maps and the id of the single running request are the state they share. Finish is the
 * common end, whether or not files were needed.
 */
#include "ui/UICheckUpdate.h"

#include "ui/CheckUpdateStatus.h"

#include "base/Quoted.h"
#include "base/UpdateList.h"
#include "base/UpdateSignature.h"
#include "content/ResourceMgr.h"
#include "content/UpdateFiles.h"
#include "core/AppConfig.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "engine/scene/Engine.h"
#include "script/state/ScriptHost.h"
#include "script/state/ScriptState.h"
#include "ui/UIMessageBox.h"

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCheckUpdate = "Check Update now.";
constexpr const char* kFirstRun = "首次加载需要解压资源(解压资源不消耗流量)";
constexpr const char* kFetchingList = "下载更新文件列表";
constexpr const char* kErrorQuestion = "下载出错,请确认你的网络环境再尝试下载";
constexpr const char* kBadSignature = "更新列表签名无效";
constexpr const char* kFinished = "Update Finish.";
constexpr const char* kNoServerList = "Server not have md5info...";

// Replaces the first occurrence only; a text without the key comes back unchanged.
std::string Replace(std::string text, std::string_view key, std::string_view value) {
    const size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}

std::string UpdateQuestion(size_t count) {
    return Replace("当前有{0}个文件需要更新,点击确定开始更新\n(取消将退出游戏)", "{0}", std::to_string(count));
}

using check_update::DownloadError;
using check_update::Succeeded;

// A whole response kept in memory: the list and its signature are small.
// The file text, or nullopt when no file is there or it cannot be read.
std::optional<std::string> ReadText(const std::string& path) {
    // With an error code the check does not throw, so a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Drops a UTF-8 byte order mark, which would otherwise become part of the list's first line.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

} // namespace

UICheckUpdate::~UICheckUpdate() = default;

// A label that is unset or gone reads as empty text, and the setters below skip a missing widget,
// so the update runs without them.
std::string UICheckUpdate::StatusText() const {
    const Text* text = Text_Info.Get();
    return text ? text->GetText() : std::string();
}

float UICheckUpdate::Progress() const {
    const Slider* slider = Slider_Progress.Get();
    return slider ? slider->Value() : 0.0f;
}

void UICheckUpdate::SetStatus(const std::string& text) {
    if (Text* label = Text_Info.Get()) label->SetText(text);
}

void UICheckUpdate::SetProgress(float value) {
    if (Slider* slider = Slider_Progress.Get()) slider->SetValue(value);
}

std::string UICheckUpdate::DataPath() const { return ResourceMgr::DataPath(GetEngine()); }

void UICheckUpdate::Start() {
    // The version and paths must be set before ReadLocalList, which uses them at once.
    m_clientVer = VersionHundredths(GetEngine().GetServices().Get<AppConfig>().appVersion);
    // The names are appended directly, so DataPath has to end with a separator.
    m_md5InfoDir = DataPath() + std::string(kUpdateListName);
    m_tmpFileDir = DataPath() + "tmp.zip";
    SetStatus(kCheckUpdate);
    SetProgress(0.0f);
    ReadLocalList();
}

// The request is stopped before file_ is released and the base class cleans up.
void UICheckUpdate::OnDestroy() {
    AbortRequest();
    file_.reset();
    UIMonoBehaviour::OnDestroy();
}

void UICheckUpdate::ReadLocalList() {
    Log& log = GetEngine().GetLog();
    // Comes before the read, so that a list recovered from an interrupted write is the one parsed.
    RecoverLocalList();
    const std::optional<std::string> text = ReadText(m_md5InfoDir);
    UpdateList local;
    if (text) {
        local = ParseUpdateList(*text);
        log.Info("DownFile_Ver:" + std::to_string(local.version) + " APP_Ver:" + std::to_string(m_clientVer));
    }
    // The list must have a version other than 0 and no lower than the application's: with
    // m_clientVer at 120, a list of 120 is kept and one of 119 leads to the clean-up below.
    if (text && !text->empty() && local.version >= m_clientVer && local.version != 0) {
        // On the other path m_localFiles stays empty, so Compare treats every usable server entry
        // as needed.
        for (UpdateListEntry& e : local.entries) m_localFiles[e.path] = e.digest;
        FetchList();
        return;
    }
    // Downloads made under an older application are discarded: the package it came with is newer.
    std::error_code ec;
    fs::remove_all(DataPath(), ec);
    // A failed deletion is only logged, and the update goes on.
    if (ec) log.Error("Cannot delete the download folder " + Quoted(DataPath()) + ": " + ec.message());
    StartTask(FirstRun());
}

// A list write cut off between removing the old list and moving the new one in leaves only the new one,
// whole, beside. One cut off while it was written has no end of line at its end (the writer ends every
// line) and is not taken; one cut at a line's end names fewer files, which are then fetched again.
void UICheckUpdate::RecoverLocalList() {
    std::error_code ec;
    const std::string staged = m_md5InfoDir + kStagedSuffix;
    // A list already in place wins over the staged one.
    if (fs::exists(m_md5InfoDir, ec) || !fs::is_regular_file(staged, ec)) return;
    const std::optional<std::string> text = ReadText(staged);
    if (!text || text->empty() || text->back() != '\n') return;
    // MoveOver's result tests true on failure, hence the error in the first branch.
    if (MoveOver(staged, m_md5InfoDir))
        GetEngine().GetLog().Error("Cannot take the local list back from " + Quoted(staged));
    else
        GetEngine().GetLog().Info("Local list taken back from " + Quoted(staged));
}

FrameTask UICheckUpdate::FirstRun() {
    SetStatus(kFirstRun);
    // The line stays for one drawn frame; it changes at the end of the next one.
    co_await NextFrame{};
    co_await EndOfFrame{};
    GetEngine().GetLog().Info(GetEngine().GetServices().Get<AppPaths>().PackageDataDir() + "/Res.zip");
    // Called only after the waits, because FetchList replaces the status line.
    FetchList();
}

// Aborting the previous request first keeps at most one running, which is why a single id is
// enough.
HttpRequestId UICheckUpdate::Send(const std::string& url, HttpRequestCallbacks callbacks) {
    AbortRequest();
    const HttpRequestId id = GetEngine().GetServices().http.Get().Get(url, std::move(callbacks));
    m_NowRequest = id;
    return id;
}

void UICheckUpdate::AbortRequest() {
    if (!m_NowRequest) return;
    const HttpRequestId id = *m_NowRequest;
    // Forgotten before the abort, so anything that runs during Abort already sees no request in
    // flight.
    m_NowRequest.reset();
    // OnDestroy also comes through here, when the http service may no longer be wired; then only
    // the id is dropped.
    if (GetEngine().GetServices().http.Wired()) GetEngine().GetServices().http.Get().Abort(id);
}

void UICheckUpdate::FetchList() {
    Engine& engine = GetEngine();
    // The update URL comes from the content's configuration script, read again on every attempt.
    std::string url;
    try {
        script::ScriptState* state = GameMgr::Instance(engine)->Host().State();
        lua_State* L = state ? state->L() : nullptr;
        if (!L) throw std::runtime_error("no script state is running");
        state->RunFile("Net/HttpConfig.lua");
        lua_getglobal(L, "UpdateUrl");
        // Tests the exact type, since lua_isstring would accept a number as well.
        const bool isText = lua_type(L, -1) == LUA_TSTRING;
        // Copied with its length before the pop, as Lua may collect the string once it is off the
        // stack.
        if (isText) url.assign(lua_tostring(L, -1), lua_objlen(L, -1));
        // Popped before the throw below, so the stack is balanced on both paths.
        lua_pop(L, 1);
        if (!isText) throw std::runtime_error("the global UpdateUrl is not text after Net/HttpConfig.lua");
    } catch (const std::exception& e) {
        const std::string why = std::string("Cannot read the update URL: ") + e.what();
        engine.GetLog().Error(why);
        SetStatus(why);
        // A script error is handled like a network failure: confirming runs the script again, so a
        // corrected configuration is picked up without a restart.
        AskListRetry();
        return;
    }
    // No slash is put in between, so UpdateUrl has to bring its own at the end.
    m_updateUrl = url + "Android/";
    engine.GetLog().Info(m_updateUrl);
    SetStatus(kFetchingList);

    FetchText(m_updateUrl + std::string(kUpdateListName),
              [](UICheckUpdate& self, int status, const std::string& message, const std::string& body) {
                  if (Succeeded(status)) {
                      self.OnListReceived(body);
                  } else if (status == 404) {
                      // A 404 means the server offers no list, so the game starts with the files
                      // it has; other failures ask for a retry.
                      self.GetEngine().GetLog().Info(kNoServerList);
                      self.Finish();
                  } else {
                      self.SetStatus(DownloadError(message, status));
                      self.AskListRetry();
                  }
              });
}

// Gathers one small response and hands it to onComplete with whatever status the server gave, so
// the caller judges success. Failures without a response are handled here.
void UICheckUpdate::FetchText(
    const std::string& url,
    std::function<void(UICheckUpdate& self, int status, const std::string& message, const std::string& body)>
        onComplete) {
    auto response = std::make_shared<HttpWholeResponse>();
    // The callbacks hold a Ref and not a bare pointer, so an answer that arrives after the
    // component is destroyed is ignored.
    Ref<UICheckUpdate> me(this);
    HttpRequestCallbacks c = GatherWhole(
        response,
        [me, response, onComplete = std::move(onComplete)] {
            UICheckUpdate* self = me.Get();
            if (!self) return;
            // Cleared before onComplete, which may send the next request; clearing it afterwards
            // would lose the new id.
            self->m_NowRequest.reset();
            onComplete(*self, response->status, response->message, response->body);
        },
        [me](const HttpError& error) {
            UICheckUpdate* self = me.Get();
            if (!self) return;
            self->m_NowRequest.reset();
            // A time-out or any other failure would otherwise leave the screen waiting for ever.
            self->SetStatus(error.kind == HttpError::Kind::Socket ? DownloadError(error.message, error.code)
                                                                  : "下载错误:" + error.message);
            // Restarts from the list even if the signature request failed, so the two are always
            // fetched as a pair.
            self->AskListRetry();
        });
    Send(url, std::move(c));
}

void UICheckUpdate::OnListReceived(const std::string& list) {
    if (GetEngine().GetServices().Get<AppConfig>().updatePublicKey.empty())
        Compare(list);
    else
        FetchSignature(list);
}

// With a publisher's key configured, a list counts only with a valid signature of its exact bytes beside it.
void UICheckUpdate::FetchSignature(const std::string& list) {
    // The list is captured by value because the response it came from may be gone when the
    // signature arrives.
    FetchText(m_updateUrl + std::string(kUpdateSignatureName),
              [list](UICheckUpdate& self, int status, const std::string&, const std::string& body) {
                  const std::string& key = self.GetEngine().GetServices().Get<AppConfig>().updatePublicKey;
                  // The check covers the received text as it is, before any parsing; Compare runs
                  // only after it succeeds.
                  if (Succeeded(status) && VerifyUpdateList(key, list, body)) return self.Compare(list);
                  self.GetEngine().GetLog().Error(
                      "Update list of " + Quoted(self.m_updateUrl) + " refused: " +
                      (Succeeded(status) ? std::string("its signature is not valid under the configured key")
                                         : "no signature (HTTP " + std::to_string(status) + ")"));
                  self.SetStatus(kBadSignature);
                  self.AskListRetry();
              });
}

void UICheckUpdate::Compare(const std::string& list) {
    const UpdateList server = ParseUpdateList(list);
    // A list older than the application has nothing to offer, while an equal version is still
    // compared file by file.
    if (server.version < m_clientVer) return Finish();
    // Compare can run again after a retry, so results of an earlier pass are cleared.
    m_filesNeedUpdate.clear();
    m_UpdateFileMd5.clear();
    for (const UpdateListEntry& e : server.entries) {
        if (e.path.empty()) continue;
        if (!IsSafeListedPath(e.path)) {
            GetEngine().GetLog().Warning("Update list entry " + Quoted(e.path) +
                                         " skipped: its path leads outside the download folder");
            continue;
        }
        const auto local = m_localFiles.find(e.path);
        // With local a=1, b=2 and server a=1, b=3, c=4, b and c are queued. Files known only
        // locally are left alone.
        if (local != m_localFiles.end() && local->second == e.digest) continue;
        m_filesNeedUpdate.push_back(e.path);
        m_UpdateFileMd5[e.path] = e.digest;
    }
    if (m_filesNeedUpdate.empty()) return Finish();
    Ask(UpdateQuestion(m_filesNeedUpdate.size()), &UICheckUpdate::NextFile);
}

void UICheckUpdate::AskListRetry() { Ask(kErrorQuestion, &UICheckUpdate::FetchList); }

// Retries DownloadFile and not NextFile: the failed file has already left the queue, and NextFile
// would pass over it.
void UICheckUpdate::AskFileRetry() { Ask(kErrorQuestion, &UICheckUpdate::DownloadFile); }

// Shows a question whose confirm button runs the given step and whose cancel button quits the
// application. The answers hold a Ref, so a box that outlives this screen does nothing.
void UICheckUpdate::Ask(const std::string& text, void (UICheckUpdate::*onConfirm)()) {
    Ref<UICheckUpdate> me(this);
    UIMessageBox::Show(
        GetEngine(), text, UIMessageBox::kDefaultTitle,
        [me, onConfirm] {
            if (UICheckUpdate* self = me.Get()) (self->*onConfirm)();
        },
        [me] {
            if (UICheckUpdate* self = me.Get()) self->QuitApplication();
        },
        {});
}

void UICheckUpdate::QuitApplication() {
    GetEngine().GetLog().Info("Update cancelled: the application quits");
    GetEngine().RequestQuit(0);
}

void UICheckUpdate::NextFile() {
    // Also the normal end of the download: after the last file the queue is empty.
    if (m_filesNeedUpdate.empty()) return Finish();
    // Copied before pop_front, which destroys the front element.
    m_fileDownloading = m_filesNeedUpdate.front();
    m_filesNeedUpdate.pop_front();
    // In memory only: the list on disk is written once the file is in place.
    m_localFiles[m_fileDownloading] = m_UpdateFileMd5[m_fileDownloading];
    DownloadFile();
}

void UICheckUpdate::Finish() {
    // Kept from one download to the next (truncated each time); gone once the update is over.
    std::error_code ec;
    // The error is ignored, because no temporary file exists when nothing was downloaded.
    fs::remove(m_tmpFileDir, ec);
    SetStatus(kFinished);
    GameMgr::Instance(GetEngine())->StartGame(true);
    // Closing comes last, so nothing here touches the component after it.
    DoClose();
}

} // namespace lumbera
