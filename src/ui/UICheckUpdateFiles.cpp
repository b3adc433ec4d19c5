#include "base/Quoted.h"

#include "base/CFile.h"
#include "base/UpdateList.h"
#include "content/FileDigest.h"
#include "content/UpdateFiles.h"
#include "content/ZipUnpacker.h"
#include "core/AppConfig.h"
#include "engine/scene/Engine.h"
#include "ui/CheckUpdateStatus.h"
#include "ui/UICheckUpdate.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include <unistd.h>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

using check_update::DownloadError;
using check_update::Succeeded;

// Progress without an announced length: rises with the bytes (half at 1 MiB) and reaches 1 only at the end.
float ProgressOf(uint64_t received, std::optional<uint64_t> total) {
    if (total && *total > 0) return static_cast<float>(received) / static_cast<float>(*total);
    return static_cast<float>(1.0 - std::exp2(-static_cast<double>(received) / double(1u << 20)));
}

} // namespace

void UICheckUpdate::FailFile(const std::string& status) {
    AbortRequest();
    file_.reset();
    std::error_code ec;
    fs::remove(m_tmpFileDir, ec);
    GetEngine().GetLog().Error("Update of " + Quoted(m_fileDownloading) + " failed: " + status);
    SetStatus(status);
    AskFileRetry();
}

void UICheckUpdate::DownloadFile() {
    Engine& engine = GetEngine();
    SetStatus("下载文件: " + m_fileDownloading);
    SetProgress(0.0f);
    const std::string target = DataPath() + m_fileDownloading;
    m_fileDirectoryDir = target.substr(0, target.rfind('/') + 1);
    const std::string url = m_updateUrl + std::string(kZippedFilesFolder) + ZippedPath(m_fileDownloading);
    engine.GetLog().Info(target);

    // The target stays until its replacement has been checked: a kill mid-download keeps the old file.
    std::error_code ec;
    if (!fs::is_directory(m_fileDirectoryDir, ec) && !fs::create_directories(m_fileDirectoryDir, ec) && ec)
        return FailFile("Cannot create " + Quoted(m_fileDirectoryDir) + ": " + ec.message());
    // Written over from its start and cut to length at the end, rather than deleted and made again or
    // truncated to nothing: on ext4 either of those costs a disk write per download.
    file_ = std::make_unique<FileTransfer>();
    errno = 0;
    file_->tmp.reset(std::fopen(m_tmpFileDir.c_str(), "r+b"));
    if (!file_->tmp) file_->tmp.reset(std::fopen(m_tmpFileDir.c_str(), "wb"));
    if (!file_->tmp) return FailFile("Cannot write " + Quoted(m_tmpFileDir) + ": " + ErrnoReason(errno));

    Ref<UICheckUpdate> me(this);
    HttpRequestCallbacks c;
    c.onHead = [me](int status, const std::string& message) {
        if (UICheckUpdate* self = me.Get(); self && self->file_) {
            self->file_->status = status;
            self->file_->message = message;
        }
    };
    c.onBody = [me](std::string_view fragment) {
        if (UICheckUpdate* self = me.Get()) self->OnFileBody(fragment);
    };
    c.onProgress = [me](uint64_t received, std::optional<uint64_t> total) {
        if (UICheckUpdate* self = me.Get()) self->SetProgress(ProgressOf(received, total));
    };
    c.onComplete = [me] {
        if (UICheckUpdate* self = me.Get()) self->OnFileComplete();
    };
    c.onError = [me](const HttpError& error) {
        UICheckUpdate* self = me.Get();
        if (!self) return;
        self->m_NowRequest.reset();
        self->FailFile(error.kind == HttpError::Kind::Socket
                           ? error.message + "(Code:" + std::to_string(error.code) + ")"
                           : error.message);
    };
    Send(url, std::move(c));
}

void UICheckUpdate::OnFileBody(std::string_view fragment) {
    if (!file_ || !file_->tmp || !Succeeded(file_->status)) return;
    errno = 0;
    if (std::fwrite(fragment.data(), 1, fragment.size(), file_->tmp.get()) != fragment.size())
        FailFile("Cannot write " + Quoted(m_tmpFileDir) + ": " + ErrnoReason(errno));
}

void UICheckUpdate::OnFileComplete() {
    m_NowRequest.reset();
    if (!file_) return;
    if (!Succeeded(file_->status)) return FailFile(DownloadError(file_->message, file_->status));
    errno = 0;
    std::FILE* tmp = file_->tmp.get();
    const long length = std::ftell(tmp);
    const bool cut = length >= 0 && std::fflush(tmp) == 0 && ftruncate(fileno(tmp), length) == 0;
    if (!cut || std::fclose(file_->tmp.release()) != 0)
        return FailFile("Cannot write " + Quoted(m_tmpFileDir) + ": " + ErrnoReason(errno));
    file_.reset();
    InstallDownloaded();
}

// Unpacks the archive beside the target, checks the listed digest there and moves the file in.
void UICheckUpdate::InstallDownloaded() {
    Engine& engine = GetEngine();
    const std::string target = DataPath() + m_fileDownloading;
    const std::string name = m_fileDownloading.substr(m_fileDownloading.rfind('/') + 1);
    const std::string staged = target + kStagedSuffix;
    std::error_code ec;
    fs::remove(staged, ec);
    UnpackOptions options;
    options.renames[name] = name + kStagedSuffix;
    // A signed list vouches for the listed file's digest only; other entries would land unchecked.
    if (!engine.GetServices().Get<AppConfig>().updatePublicKey.empty()) options.only = std::set<std::string>{name};
    std::vector<UnpackFailure> failures;
    try {
        failures = UnpackZipFile(engine, m_tmpFileDir, m_fileDirectoryDir, options);
    } catch (const std::exception& e) {
        return FailFile(e.what());
    }
    for (const UnpackFailure& f : failures)
        if (f.entry == name) {
            fs::remove(staged, ec);
            return FailFile(f.why);
        }
    std::string digest;
    try {
        digest = FileMd5Hex(staged);
    } catch (const std::exception& e) {
        engine.GetLog().Error("Update of " + Quoted(m_fileDownloading) + ": " + e.what());
    }
    const std::string& expected = m_UpdateFileMd5[m_fileDownloading];
    if (digest != expected) {
        // The old file stays; only the staged copy goes.
        fs::remove(staged, ec);
        engine.GetLog().Error("Update of " + Quoted(m_fileDownloading) + " refused: its digest is " +
                              (digest.empty() ? std::string("unknown") : digest) + ", the list says " + expected);
        AbortRequest();
        AskFileRetry();
        return;
    }
    // The list is written after the move: a kill between the two leaves the new file under its old digest,
    // and the next start fetches it again.
    if (std::optional<std::string> why = MoveOver(staged, target)) {
        fs::remove(staged, ec);
        return FailFile(*why);
    }
    const std::string list = WriteUpdateList(engine.GetServices().Get<AppConfig>().appVersion, m_localFiles);
    if (std::optional<std::string> why = ReplaceFile(m_md5InfoDir, list)) return FailFile(*why);
    SetProgress(1.0f);
    NextFile();
}

} // namespace lumbera
