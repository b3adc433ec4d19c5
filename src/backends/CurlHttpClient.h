#pragma once

#include "platform_if/HttpClient.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lumbera {

struct CurlHttpClientOptions {
    // Largest body fragment handed to OnBody.
    size_t fragmentBytes = 1u << 20;
    // Body bytes of one request waiting for the owner's thread before its transfer pauses, so a slow owner
    // keeps memory flat instead of letting a large body pile up.
    size_t maxQueuedBytes = 4u << 20;
    std::chrono::milliseconds connectTimeout{15000};
    // A transfer slower than `lowSpeedBytesPerSecond` for `stallTimeout` is a TimedOut error (whole seconds).
    std::chrono::seconds stallTimeout{30};
    long lowSpeedBytesPerSecond = 1;
    long maxRedirects = 5;
    // PEM certificates of the authorities https:// servers are trusted under; empty: the system store.
    std::string caFile{};
};

// HTTP over libcurl's multi interface on one worker thread; connections to one host are kept and reused.
// Events are handed to `sink` from that thread; the sink must run them later on the owner's thread. The
// client keeps no response cache (the switch is only remembered). Destroying it aborts every request and
// joins the worker; it may be destroyed from inside one of its callbacks.
class CurlHttpClient : public IHttpClient {
public:
    using Sink = std::function<void(std::function<void()>)>;

    explicit CurlHttpClient(Sink sink, CurlHttpClientOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestId Get(const std::string& url, HttpRequestCallbacks callbacks) override;
    void Abort(HttpRequestId id) override;
    void SetResponseCacheEnabled(bool enabled) override { cacheEnabled_ = enabled; }
    bool ResponseCacheEnabled() const override { return cacheEnabled_; }

    struct Worker;
    struct Request;

private:
    std::unique_ptr<Worker> worker_;
    bool cacheEnabled_ = true;
};

} // namespace lumbera
