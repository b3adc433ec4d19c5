#pragma once

#include "base/CFile.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/FrameTask.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform_if/HttpClient.h"
#include "ui/UIMonoBehaviour.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lumbera {

// The first screen: brings the download folder in line with the update server. It compares the local list
// ("md5files.txt" in the download folder) with the server's, asks the player, downloads each changed file
// as a zip archive (one after another, streamed to "tmp.zip"), unpacks it beside its target, checks the
// digest and moves it in, and rewrites the local list after each file. Then it starts the game
// (GameMgr.StartGame(true)) and closes. Every failed transfer asks the player to retry or quit.
//
// A SIGKILL at any moment leaves each listed file either old or new, and a local list that names no digest
// the disk does not hold for it: files are unpacked to "<target>.part" and renamed over the target, the list
// is written beside and renamed in.
class UICheckUpdate : public UIMonoBehaviour {
    LUMBERA_TYPE(UICheckUpdate, UIMonoBehaviour)
public:
    static constexpr const char* kWindowName = "UICheckUpdate";
    static constexpr const char* kStagedSuffix = ".part";

    using UIMonoBehaviour::UIMonoBehaviour;
    ~UICheckUpdate() override;

    // Template fields.
    Ref<Text> Text_Info;
    Ref<Slider> Slider_Progress;

    std::string m_updateUrl;        // UpdateUrl + "Android/"
    std::string m_md5InfoDir;       // the local list
    std::string m_tmpFileDir;       // the download's temporary archive
    std::string m_fileDirectoryDir; // directory of the file being downloaded, ending with "/"
    std::string m_fileDownloading;  // its path relative to the download folder
    int32_t m_clientVer = 0;        // application version in hundredths
    std::map<std::string, std::string> m_localFiles;
    std::deque<std::string> m_filesNeedUpdate;
    std::map<std::string, std::string> m_UpdateFileMd5;
    std::optional<HttpRequestId> m_NowRequest;

    // The status line as shown (empty without a label).
    std::string StatusText() const;
    float Progress() const;

    // Replaces the base start: this window has no script table.
    void Start() override;
    // Aborts the transfer in flight.
    void OnDestroy() override;

private:
    // The download in flight: its response head and the temporary archive it streams into.
    struct FileTransfer {
        int status = 0;
        std::string message;
        std::unique_ptr<std::FILE, FileCloser> tmp;
    };

    void ReadLocalList();
    void RecoverLocalList();
    FrameTask FirstRun();
    void FetchList();
    void OnListReceived(const std::string& list);
    void FetchSignature(const std::string& list);
    void Compare(const std::string& list);
    void NextFile();
    void DownloadFile();
    void OnFileBody(std::string_view fragment);
    void OnFileComplete();
    void InstallDownloaded();
    void Finish();

    // The retry questions: confirm fetches the list (or the same file) again; cancel quits the application.
    void AskListRetry();
    void AskFileRetry();
    // A question whose confirm runs `onConfirm` and whose cancel quits the application.
    void Ask(const std::string& text, void (UICheckUpdate::*onConfirm)());
    // GETs a small text whole (the list, its signature); `onComplete` gets the status, message and body. A
    // failure without a response shows the list retry question.
    void
    FetchText(const std::string& url,
              std::function<void(UICheckUpdate& self, int status, const std::string& message, const std::string& body)>
                  onComplete);
    void FailFile(const std::string& status);
    void QuitApplication();

    void SetStatus(const std::string& text);
    void SetProgress(float value);
    HttpRequestId Send(const std::string& url, HttpRequestCallbacks callbacks);
    void AbortRequest();
    std::string DataPath() const;

    std::unique_ptr<FileTransfer> file_;
};

} // namespace lumbera
