#pragma once

#include "platform_if/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class Engine;

// A GET of one URL that a script makes, sets up and then sends through the engine's HTTP client. The
// completion function hears the end once, with the request, whose state tells success from failure; an
// aborted request hears nothing. Copies share one request, so the script's value and the one the
// completion function gets are the same.
class HttpGetRequest {
public:
    enum class State { Initial = 0, Processing = 1, Finished = 2, Error = 3, Aborted = 4 };
    using FinishCall = std::function<void(HttpGetRequest)>;

    HttpGetRequest(Engine& engine, std::string url, FinishCall finishCall);

    const std::string& Uri() const { return data_->url; }
    // Throws std::logic_error once the request is sent: the transfer under way keeps its URL.
    void SetUri(std::string url);
    State GetState() const { return data_->state; }
    int StateValue() const { return int(data_->state); }
    bool IsDone() const { return data_->state >= State::Finished; }

    // Starts the transfer. Throws std::logic_error when it was sent already, and MissingServiceError when
    // the engine has no HTTP client.
    void Send();
    // Stops a transfer under way; nothing for one that has not started or has ended.
    void Abort();

    // What the server answered: its status (0 before the head came), reason phrase and whole body.
    int StatusCode() const { return data_->response.status; }
    const std::string& Message() const { return data_->response.message; }
    const std::string& Text() const { return data_->response.body; }
    std::vector<uint8_t> Bytes() const { return {data_->response.body.begin(), data_->response.body.end()}; }
    // Why the transfer failed (State Error); empty otherwise.
    const std::string& Exception() const { return data_->error; }

    friend bool operator==(const HttpGetRequest& a, const HttpGetRequest& b) { return a.data_ == b.data_; }

private:
    struct Data {
        Data(Engine& e, std::string u, FinishCall f) : engine(&e), url(std::move(u)), finishCall(std::move(f)) {}
        Engine* engine;
        std::string url;
        FinishCall finishCall;
        State state = State::Initial;
        HttpRequestId id = 0;
        HttpWholeResponse response;
        std::string error;
    };
    explicit HttpGetRequest(std::shared_ptr<Data> data) : data_(std::move(data)) {}
    static void Finish(const std::shared_ptr<Data>& data, State state);

    std::shared_ptr<Data> data_;
};

} // namespace lumbera
