/*
 * Starts a GET on construction and gathers the answer in state_ through callbacks; destruction
 * aborts a transfer that is not done.
 */
#include "platform/HttpGet.h"

namespace lumbera {

HttpGet::HttpGet(IHttpClient& client, const std::string& url) : client_(client) {
    HttpRequestCallbacks callbacks;
    // Captures state_, not this, so the callbacks don't touch the object itself. A 404 is noted as
    // a failure here, but done waits for the end of the transfer.
    callbacks.onHead = [state = state_](int status, const std::string& message) {
        if (status < 200 || status > 299)
            state->failure = "HTTP " + std::to_string(status) + (message.empty() ? "" : " " + message);
    };
    callbacks.onBody = [state = state_](std::string_view fragment) { state->body.append(fragment); };
    callbacks.onComplete = [state = state_] { state->done = true; };
    callbacks.onError = [state = state_](const HttpError& error) {
        state->failure = error.message.empty() ? "transfer failed" : error.message;
        state->done = true;
    };
    id_ = client_.Get(url, std::move(callbacks));
}

HttpGet::~HttpGet() {
    if (!state_->done) client_.Abort(id_);
}

} // namespace lumbera
