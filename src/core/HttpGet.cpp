/*
 * Starts a GET on construction and gathers the reply into a state object shared with the
 * callbacks, which note any failure before they set done.
 */
#include "core/HttpGet.h"

namespace lumbera {

HttpGet::HttpGet(IHttpClient& client, const std::string& url) : client_(client) {
    // The gathered response lives in the shared state, which the callbacks keep alive.
    std::shared_ptr<HttpWholeResponse> response(state_, &state_->response);
    HttpRequestCallbacks callbacks = GatherWhole(
        response,
        [state = state_] {
            const int status = state->response.status;
            // A status outside 200 to 299 is a failure: 404 with the message "Not Found" gives
            // "HTTP 404 Not Found", with none just "HTTP 404".
            if (status < 200 || status > 299)
                state->failure = "HTTP " + std::to_string(status) +
                                 (state->response.message.empty() ? "" : " " + state->response.message);
            state->done = true;
        },
        [state = state_](const HttpError& error) {
            state->failure = error.message.empty() ? "transfer failed" : error.message;
            state->done = true;
        });
    id_ = client_.Get(url, std::move(callbacks));
}

HttpGet::~HttpGet() {
    if (!state_->done) client_.Abort(id_);
}

} // namespace lumbera
