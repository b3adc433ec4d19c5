#include "util/HttpGetRequest.h"

#include "engine/scene/Engine.h"

#include <stdexcept>

namespace lumbera {

HttpGetRequest::HttpGetRequest(Engine& engine, std::string url, FinishCall finishCall)
    : data_(std::make_shared<Data>(engine, std::move(url), std::move(finishCall))) {}

void HttpGetRequest::SetUri(std::string url) {
    if (data_->state != State::Initial)
        throw std::logic_error("HttpGetRequest '" + data_->url + "': the URL cannot change once the request is sent");
    data_->url = std::move(url);
}

void HttpGetRequest::Send() {
    if (data_->state != State::Initial)
        throw std::logic_error("HttpGetRequest '" + data_->url + "': the request was sent already");
    IHttpClient& client = data_->engine->GetServices().http.Get();
    // The callbacks keep the request alive until it ends, whether or not the script still holds it.
    std::shared_ptr<Data> data = data_;
    HttpRequestCallbacks callbacks = GatherWhole(
        std::shared_ptr<HttpWholeResponse>(data, &data->response), [data] { Finish(data, State::Finished); },
        [data](const HttpError& error) {
            data->error = error.message;
            Finish(data, State::Error);
        });
    data_->state = State::Processing;
    data_->id = client.Get(data_->url, std::move(callbacks));
}

void HttpGetRequest::Abort() {
    if (data_->state != State::Processing) return;
    data_->engine->GetServices().http.Get().Abort(data_->id);
    data_->state = State::Aborted;
    data_->finishCall = nullptr;
}

void HttpGetRequest::Finish(const std::shared_ptr<Data>& data, State state) {
    data->state = state;
    // Let go of the script function before calling it: a function that holds the request would otherwise
    // keep both alive for as long as the script state lives.
    FinishCall call = std::move(data->finishCall);
    data->finishCall = nullptr;
    if (call) call(HttpGetRequest(data));
}

} // namespace lumbera
