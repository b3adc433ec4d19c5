#pragma once

#include "content/HttpDelegate.h"
#include "content/HttpRequest.h"
#include "core/Singletion.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

class Engine;
struct HttpError;

// Script-facing HTTP transfers: a URL fetched as text, as bytes or into a file, each under a request id that
// the five handlers report with. File bodies are streamed and appended to the file batch by batch. Every
// handler call comes on the main thread; an error raised in a handler is logged and the manager carries on.
class HttpRequestMgr : public Singletion<HttpRequestMgr> {
public:
    // (requestID, bytes received so far, total bytes announced by the response or 0 when it announced none)
    using DelegateProgress = HttpDelegate<int64_t, float, float>;
    using DelegateFileFinish = HttpDelegate<int64_t>;
    using DelegateTextFinish = HttpDelegate<int64_t, const std::string&>;
    using DelegateBytesFinish = HttpDelegate<int64_t, const std::vector<uint8_t>&>;
    // (requestID, message, HTTP status, socket error code, or 0)
    using DelegateError = HttpDelegate<int64_t, const std::string&, int32_t>;

    explicit HttpRequestMgr(Engine& engine);
    // Aborts every live transfer: none reports to a manager that is gone.
    ~HttpRequestMgr();
    HttpRequestMgr(const HttpRequestMgr&) = delete;
    HttpRequestMgr& operator=(const HttpRequestMgr&) = delete;

    using Singletion<HttpRequestMgr>::Instance;

    DelegateProgress OnDownloadProgress;
    DelegateFileFinish OnDownLoadFileFinish;
    DelegateTextFinish OnDownLoadTextFinish;
    DelegateBytesFinish OnDownLoadBytesFinish;
    DelegateError OnDownloadError;

    // The last request id handed out (the first is 1; ids are never reused).
    int64_t m_nextGUID = 0;
    // Live transfers by request id.
    std::map<int64_t, std::shared_ptr<HttpRequest>> m_requestSave;

    // Each throws std::invalid_argument for a URL that is not absolute; the id it would have had is spent.
    int64_t CreateTextRequest(const std::string& urlPath);
    int64_t CreateBytesRequest(const std::string& urlPath);
    int64_t CreateFileRequest(const std::string& urlPath, const std::string& savePath);
    void StopRequest(int64_t guid);
    void StopAllRequest();

    // Largest piece of a file body written at once.
    static constexpr size_t kFragmentBytes = size_t(1) << 20;

private:
    int64_t Create(const std::string& url, RequestData data);
    void OnHead(const std::shared_ptr<HttpRequest>& request, int status, const std::string& message);
    void OnBody(const std::shared_ptr<HttpRequest>& request, std::string_view fragment);
    void OnProgress(const std::shared_ptr<HttpRequest>& request, uint64_t received, std::optional<uint64_t> total);
    void OnComplete(const std::shared_ptr<HttpRequest>& request);
    void OnError(const std::shared_ptr<HttpRequest>& request, const HttpError& error);
    // Takes the request out of the table and clears its tag, aborting the client's transfer when `abort`.
    void End(HttpRequest& request, bool abort);
    void ReportError(int64_t id, const std::string& message, int32_t code);
    // Runs a handler; what it raises is logged under the handler's name.
    template <class D, class... A> void Call(const char* name, const D& handler, int64_t id, A&&... args);

    Engine& engine_;
};

// Whether `url` is an absolute URI: a scheme, ':', and no blanks or characters a URI never holds; an http or
// https URL also needs "//" and a host. Otherwise `why` says what is wrong.
bool IsAbsoluteUrl(std::string_view url, std::string& why);

} // namespace lumbera
