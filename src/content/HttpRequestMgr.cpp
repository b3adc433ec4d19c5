/*
 * Runs HTTP downloads for scripts and reports each outcome through the handler fields. `Create`
 * gives a transfer its id, hands the client callbacks that share the transfer's record, and enters
 * the record in `m_requestSave`. The client's events then arrive at the `On...` methods, which
 * gather text and bytes in memory and append file bodies to disk. The record's tag is the switch
 * for reporting: `End` clears it, and an event that finds no tag does nothing. Finishing and
 * failing both call `End` before the handler, so a handler sees its own request as already over.
 */
#include "content/HttpRequestMgr.h"

#include "base/CaseFold.h"
#include "base/Utf8.h"
#include "engine/scene/Engine.h"
#include "platform_if/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

namespace lumbera {

namespace {

// 304 (Not Modified) counts as success although it lies outside 200 to 299; 301 or 404, for
// instance, does not.
bool Success(int status) { return (status >= 200 && status <= 299) || status == 304; }

// Appends one batch of a file body: open, write, close. Empty on success, else why it failed.
std::string AppendToFile(const std::string& path, std::string_view bytes) {
    // Append mode creates the file if needed and keeps the batches written before.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return std::strerror(errno);
    std::string why;
    while (!bytes.empty() && why.empty()) {
        // A batch of 2,500,000 bytes goes out as two pieces of 1,048,576 and one of 402,848.
        const size_t piece = std::min(bytes.size(), HttpRequestMgr::kFragmentBytes);
        if (std::fwrite(bytes.data(), 1, piece, file) != piece) why = std::strerror(errno);
        bytes.remove_prefix(piece);
    }
    // Buffered bytes may reach the disk only on closing, so a full disk can first show here. An
    // earlier write error keeps precedence as the reason.
    if (std::fclose(file) != 0 && why.empty()) why = std::strerror(errno);
    return why;
}

} // namespace

bool IsAbsoluteUrl(std::string_view url, std::string& why) {
    const size_t colon = url.find(':');
    // Without a colon the scheme is taken as empty, which the check below refuses.
    const std::string_view scheme = url.substr(0, colon == std::string_view::npos ? 0 : colon);
    const bool schemeOk = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                          std::all_of(scheme.begin(), scheme.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                          });
    if (!schemeOk) {
        why = "it has no scheme";
        return false;
    }
    const std::string_view rest = url.substr(colon + 1);
    for (unsigned char c : url) {
        // Control characters and the space are caught by the first test. The zero byte must be
        // among them, because `strchr` would match it against the string's terminator. Bytes above
        // 0x7f pass.
        if (c <= ' ' || c == 0x7f || std::strchr("\"<>\\^`{|}", c) != nullptr) {
            why = "it holds a blank or a character a URL cannot hold";
            return false;
        }
    }
    const std::string lower = Lower(scheme);
    if (lower == "http" || lower == "https") {
        const bool hasHost =
            rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/' && rest[2] != '?' && rest[2] != '#';
        if (!hasHost) {
            why = "it has no host";
            return false;
        }
    } else if (rest.empty()) {
        why = "it has nothing after the scheme";
        return false;
    }
    return true;
}

HttpRequestMgr::HttpRequestMgr(Engine& engine) : engine_(engine) {}

HttpRequestMgr::~HttpRequestMgr() {
    Services& services = engine_.GetServices();
    if (!services.http.Wired()) return;
    for (auto& [id, request] : m_requestSave) services.http.Get().Abort(request->clientId);
}

// The 0 is a placeholder for the id, which `Create` fills in. An empty save path marks the
// transfer as one kept in memory, and `isTxt` then tells text from bytes.
int64_t HttpRequestMgr::CreateTextRequest(const std::string& urlPath) { return Create(urlPath, {{}, 0, true}); }

int64_t HttpRequestMgr::CreateBytesRequest(const std::string& urlPath) { return Create(urlPath, {{}, 0, false}); }

int64_t HttpRequestMgr::CreateFileRequest(const std::string& urlPath, const std::string& savePath) {
    // An empty path would turn the transfer into a bytes request, so it is refused here. The id is
    // spent just as `Create` spends one for a bad URL.
    if (savePath.empty())
        throw std::invalid_argument("HttpRequestMgr: request " + std::to_string(++m_nextGUID) + " of '" + urlPath +
                                    "' names no file to save to");
    return Create(urlPath, {savePath, 0, false});
}

int64_t HttpRequestMgr::Create(const std::string& url, RequestData data) {
    // Taken before the URL check so that the exception can name the request.
    const int64_t id = ++m_nextGUID;
    std::string why;
    if (!IsAbsoluteUrl(url, why))
        throw std::invalid_argument("HttpRequestMgr: request " + std::to_string(id) + ": '" + url +
                                    "' is not an absolute URL: " + why);
    IHttpClient& client = engine_.GetServices().http.Get();
    data.guid = id;
    auto request = std::make_shared<HttpRequest>();
    request->tag = std::move(data);
    // The callbacks hold the record; the manager outlives them (its destructor aborts what is live).
    HttpRequestCallbacks callbacks;
    callbacks.onHead = [this, request](int status, const std::string& message) { OnHead(request, status, message); };
    callbacks.onBody = [this, request](std::string_view fragment) { OnBody(request, fragment); };
    callbacks.onProgress = [this, request](uint64_t received, std::optional<uint64_t> total) {
        OnProgress(request, received, total);
    };
    callbacks.onComplete = [this, request] { OnComplete(request); };
    callbacks.onError = [this, request](const HttpError& error) { OnError(request, error); };
    // The client never calls back from inside Get, so the record is in the table before any event.
    request->clientId = client.Get(url, std::move(callbacks));
    // The counter is a public field, so an id can come round again if it is set back. The older
    // transfer is then ended without a report before its place is taken.
    if (auto old = m_requestSave.find(id); old != m_requestSave.end()) End(*old->second, true);
    m_requestSave[id] = request;
    return id;
}

void HttpRequestMgr::StopRequest(int64_t guid) {
    auto it = m_requestSave.find(guid);
    if (it == m_requestSave.end()) return;
    End(*it->second, true);
}

void HttpRequestMgr::StopAllRequest() {
    // A copy: ending one changes the table.
    const auto live = m_requestSave;
    for (const auto& [id, request] : live) End(*request, true);
    m_requestSave.clear();
}

// The table entry goes first because finding it needs the id in the tag. The pointer comparison
// keeps a different record under the same id from being removed.
void HttpRequestMgr::End(HttpRequest& request, bool abort) {
    if (request.tag) {
        auto it = m_requestSave.find(request.tag->guid);
        if (it != m_requestSave.end() && it->second.get() == &request) m_requestSave.erase(it);
    }
    request.tag.reset();
    // The client makes no call of an aborted request, nor of one that has already ended.
    if (abort) engine_.GetServices().http.Get().Abort(request.clientId);
}

void HttpRequestMgr::OnHead(const std::shared_ptr<HttpRequest>& request, int status, const std::string& message) {
    if (!request->tag) return;
    request->status = status;
    request->statusMessage = message;
    if (Success(status)) return;
    // The failure is known now: one report, and the rest of the body is not fetched.
    const int64_t id = request->tag->guid;
    // `End` clears the tag, so the id was copied out beforehand.
    End(*request, true);
    ReportError(id, message, status);
}

void HttpRequestMgr::OnBody(const std::shared_ptr<HttpRequest>& request, std::string_view fragment) {
    if (!request->tag) return;
    const RequestData& data = *request->tag;
    if (data.savePath.empty()) {
        request->body.append(fragment);
        return;
    }
    const std::string why = AppendToFile(data.savePath, fragment);
    if (why.empty()) return;
    const int64_t id = data.guid;
    // Built before `End`, because `data` refers into the tag that `End` destroys.
    const std::string message =
        "HttpRequestMgr: request " + std::to_string(id) + " cannot write '" + data.savePath + "': " + why;
    End(*request, true);
    engine_.GetLog().Error(message);
    // Code 0 marks a failure that is neither an HTTP status nor a socket error.
    ReportError(id, message, 0);
}

void HttpRequestMgr::OnProgress(const std::shared_ptr<HttpRequest>& request, uint64_t received,
                                std::optional<uint64_t> total) {
    // Progress is reported for file transfers only.
    if (!request->tag || request->tag->savePath.empty()) return;
    // A float holds every whole number only up to 16,777,216, so counts beyond that are rounded:
    // 16,777,217 arrives as 16,777,216.
    Call("OnDownloadProgress", OnDownloadProgress, request->tag->guid, float(received), float(total.value_or(0)));
}

void HttpRequestMgr::OnComplete(const std::shared_ptr<HttpRequest>& request) {
    if (!request->tag) return;
    // A copy, since `End` clears the tag and the handlers below still need its fields.
    const RequestData data = *request->tag;
    // The client has already finished, so there is nothing to abort. A failing status ended the
    // request in `OnHead` and never gets this far.
    End(*request, false);
    if (!data.savePath.empty()) {
        Call("OnDownLoadFileFinish", OnDownLoadFileFinish, data.guid);
    } else if (data.isTxt) {
        Call("OnDownLoadTextFinish", OnDownLoadTextFinish, data.guid, DecodeUtf8Text(request->body));
    } else {
        // Converts each char to an unsigned byte: a char of value -1 becomes 255.
        const std::vector<uint8_t> bytes(request->body.begin(), request->body.end());
        Call("OnDownLoadBytesFinish", OnDownLoadBytesFinish, data.guid, bytes);
    }
    // Releases the body now instead of when the last holder of the record lets go.
    request->body = std::string();
}

void HttpRequestMgr::OnError(const std::shared_ptr<HttpRequest>& request, const HttpError& error) {
    if (!request->tag) return;
    const int64_t id = request->tag->guid;
    End(*request, false);
    std::string message = error.message;
    if (error.kind == HttpError::Kind::TimedOut)
        message = "Timed out: no data came for too long (" + error.message + ")";
    else if (error.kind == HttpError::Kind::ConnectTimedOut)
        message = "Timed out while connecting (" + error.message + ")";
    // Only a socket failure has a code to pass on; timeouts and other kinds report 0 and are told
    // apart by their message.
    ReportError(id, message, error.kind == HttpError::Kind::Socket ? error.code : 0);
}

void HttpRequestMgr::ReportError(int64_t id, const std::string& message, int32_t code) {
    Call("OnDownloadError", OnDownloadError, id, message, code);
}

// The id is a separate parameter because the log line needs it as well as the handler.
template <class D, class... A> void HttpRequestMgr::Call(const char* name, const D& handler, int64_t id, A&&... args) {
    // A copy: the handler may replace itself.
    const D copy = handler;
    if (!copy) return;
    try {
        copy(id, std::forward<A>(args)...);
    } catch (const std::exception& e) {
        engine_.GetLog().Error(std::string("HttpRequestMgr: the ") + name + " handler of request " +
                               std::to_string(id) + " raised: " + e.what());
    }
}

} // namespace lumbera
