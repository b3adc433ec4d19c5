#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumbera {

using HttpRequestId = uint64_t;

// Why a request ended without a complete response.
struct HttpError {
    enum class Kind {
        Socket,          // the connection could not be made or broke; `code` is the system's error number
        ConnectTimedOut, // no connection within the connect time-out
        TimedOut,        // the transfer stalled below the low-speed limit
        Other,           // anything else (TLS, bad URL, too many redirects, protocol); `code` is the client's own
    };
    Kind kind = Kind::Other;
    int code = 0;
    std::string message;
};

// What a request reports; every call comes on the owner's thread, in this order: at most one OnHead, then
// body fragments with progress in between, then exactly one of OnComplete or OnError (none after an Abort).
struct HttpRequestCallbacks {
    // Status of the final response (after redirects) and its reason phrase (empty where the protocol has none).
    std::function<void(int status, const std::string& message)> onHead;
    // The next part of the body, at most the client's fragment size; valid only during the call.
    std::function<void(std::string_view fragment)> onBody;
    // Body bytes received so far, and the announced total when the response gave one.
    std::function<void(uint64_t received, std::optional<uint64_t> total)> onProgress;
    std::function<void()> onComplete;
    std::function<void(const HttpError& error)> onError;
};

// A response gathered whole: the final status, its reason phrase and the body.
struct HttpWholeResponse {
    int status = 0;
    std::string message;
    std::string body;
};

// Callbacks that gather a small response whole into `response`, then call `onComplete` or `onError`.
inline HttpRequestCallbacks GatherWhole(std::shared_ptr<HttpWholeResponse> response, std::function<void()> onComplete,
                                        std::function<void(const HttpError& error)> onError) {
    HttpRequestCallbacks c;
    c.onHead = [response](int status, const std::string& message) {
        response->status = status;
        response->message = message;
    };
    c.onBody = [response](std::string_view fragment) { response->body.append(fragment); };
    c.onComplete = std::move(onComplete);
    c.onError = std::move(onError);
    return c;
}

// The HTTP client of the shell: asynchronous GETs of absolute URLs. Calls never block and never throw.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // Starts a GET of `url`; a URL the client cannot fetch ends in OnError, never in an exception.
    virtual HttpRequestId Get(const std::string& url, HttpRequestCallbacks callbacks) = 0;
    // Stops the request; no callback of it runs after this returns. An unknown or ended id does nothing.
    virtual void Abort(HttpRequestId id) = 0;
    // Process-wide switch of the client's response cache.
    virtual void SetResponseCacheEnabled(bool enabled) = 0;
    virtual bool ResponseCacheEnabled() const = 0;
};

} // namespace lumbera
