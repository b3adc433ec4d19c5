#pragma once

#include "platform_if/HttpClient.h"

#include <memory>
#include <string>

namespace lumbera {

// One GET through an HTTP client that a frame task can co_await (done once the request has ended). Destroying
// it aborts a request still running, so a stopped task leaves nothing behind.
class HttpGet {
public:
    HttpGet(IHttpClient& client, const std::string& url);
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    bool IsDone() const { return state_->done; }
    // The body received (an error page's too; empty after a transport error).
    const std::string& Body() const { return state_->response.body; }
    // Why the request failed ("HTTP 500 Internal Server Error", or the client's transport error); empty when
    // it ended with a success status.
    const std::string& Failure() const { return state_->failure; }

private:
    struct State {
        bool done = false;
        HttpWholeResponse response;
        std::string failure;
    };
    IHttpClient& client_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    HttpRequestId id_ = 0;
};

} // namespace lumbera
