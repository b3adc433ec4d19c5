/*
 * Runs WebSocket clients on one background I/O thread. A client posts its connects, sends and
 * closes to that thread, where a session resolves the host, connects, does the TLS and WebSocket
 * handshakes, then keeps one read pending and writes its queue one message at a time. Events
 * travel back through the sink, which decides where they run, and reach the handler by way of a
 * Listener shared by client and session. Clearing that Listener's alive flag silences an attempt
 * at once, without waiting for the I/O thread.
 */
#include "backends/BeastWebSockets.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace lumbera {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;

namespace {

struct ParsedUrl {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target;
};

// Turns down empty text, signs and spaces, so the std::stoi calls in ParseUrl get digits only.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Splits "ws[s]://host[:port][/path]"; `why` says what is wrong when it returns nothing.
std::optional<ParsedUrl> ParseUrl(std::string_view url, std::string& why) {
    ParsedUrl out;
    if (url.starts_with("ws://")) {
        url.remove_prefix(5);
    } else if (url.starts_with("wss://")) {
        out.tls = true;
        url.remove_prefix(6);
    } else {
        why = "the scheme is not ws:// or wss://";
        return std::nullopt;
    }
    const size_t slash = url.find('/');
    // Without a slash the count is npos, which takes the whole rest of the URL.
    const std::string_view authority = url.substr(0, slash);
    out.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            why = "the host has an unclosed '['";
            return std::nullopt;
        }
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                why = "text follows the host";
                return std::nullopt;
            }
            port = rest.substr(1);
            if (port.empty()) {
                why = "the port is empty";
                return std::nullopt;
            }
        }
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        // Split at the last colon, so an IPv6 address needs its brackets: a bare "::1" would be
        // read as host ":" and port "1".
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) {
            why = "the port is empty";
            return std::nullopt;
        }
    }
    if (host.empty()) {
        why = "the host is empty";
        return std::nullopt;
    }
    // The limit of five digits is tested before std::stoi, which would throw on a number too large
    // for an int; "65536" passes that limit and fails the range.
    if (port.empty()) {
        out.port = out.tls ? "443" : "80";
    } else if (!AllDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
               std::stoi(std::string(port)) > 65535) {
        why = "the port is not a number from 1 to 65535";
        return std::nullopt;
    } else {
        out.port = std::string(port);
    }
    out.host = std::string(host);
    return out;
}

// Trusts the authorities of a PEM file; says why not when it cannot.
std::string LoadCaFile(asio::ssl::context& tls, const std::string& path) {
    // Looked at first so that a missing, unreadable or empty file is told as such, not as an OpenSSL code.
    std::error_code fsError;
    const std::filesystem::file_status status = std::filesystem::status(path, fsError);
    if (fsError) {
        return fsError.message();
    }
    if (std::filesystem::is_directory(status)) {
        return "it is a folder, not a file";
    }
    if (!std::ifstream(path, std::ios::binary)) {
        return std::strerror(errno);
    }
    // When the size cannot be told, the check is passed over and OpenSSL's own attempt decides.
    if (std::filesystem::file_size(path, fsError) == 0 && !fsError) {
        return "the file is empty";
    }
    ErrorCode ec;
    tls.load_verify_file(path, ec);
    if (ec) {
        return "no PEM certificate could be read from it (" + ec.message() + ")";
    }
    // An empty text means success; Core's constructor tests for it.
    return {};
}

// Parses the text without a name lookup and accepts IPv4 and IPv6; OnConnect uses the answer to
// choose how the certificate is matched.
bool IsIpAddress(const std::string& host) {
    ErrorCode ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// Why the peer's certificate was refused: the chain or the name.
std::string VerifyFailure(long result) {
    if (result == X509_V_ERR_HOSTNAME_MISMATCH || result == X509_V_ERR_IP_ADDRESS_MISMATCH) {
        return "host name mismatch";
    }
    return X509_verify_cert_error_string(result);
}

// The owner's side of one connection attempt; touched only on the thread that runs the sink's events.
struct Listener {
    std::shared_ptr<IWebSocketClient::EventHandler> handler;
    // Cleared by the client's Detach; events of this attempt still waiting in the sink then do
    // nothing.
    bool alive = true;
    // Follows the events as they are delivered and not the socket, so IsOpen agrees with what the
    // handler has been told.
    bool open = false;
};

// The data is the payload of a message or the reason of a close; the code matters for a close
// only.
struct Outgoing {
    enum class Kind { Binary, Text, Close };
    Kind kind;
    std::string data;
    uint16_t code = 0;
};

} // namespace

class Session;

// Shared by the BeastWebSockets object, its clients and the thread function, whichever lasts
// longest. A client that outlives the BeastWebSockets object can still post to the io_context, but
// the stopped loop runs nothing more.
struct BeastWebSockets::Core {
    Core(Sink s, BeastWebSocketsOptions o) : sink(std::move(s)), options(std::move(o)) {
        tls.set_verify_mode(options.verifyPeer ? asio::ssl::verify_peer : asio::ssl::verify_none);
        if (options.caFile.empty()) {
            // A machine without a store verifies no server, which is the safe way to fail.
            ErrorCode ignored;
            tls.set_default_verify_paths(ignored);
            return;
        }
        if (const std::string why = LoadCaFile(tls, options.caFile); !why.empty()) {
            // Kept for SetupError and not thrown. The system's default store is not used in place
            // of the named file.
            setupError = "Cannot load the TLS CA file '" + options.caFile + "': " + why;
        }
    }

    Sink sink;
    BeastWebSocketsOptions options;
    std::string setupError;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    asio::io_context ioc{1};
    // Keeps run() from returning while no connection has work pending; without it the thread would
    // end before the first Connect.
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    // Live sessions, so that shutting down can close them; I/O thread only.
    std::vector<std::weak_ptr<Session>> sessions;
    std::thread thread;
};

namespace {

using Core = BeastWebSockets::Core;

} // namespace

// One connection attempt; lives on the I/O thread.
class Session : public std::enable_shared_from_this<Session> {
public:
    virtual ~Session() = default;
    virtual void Start() = 0;
    virtual void Send(Outgoing message) = 0;
    // Ends the attempt without a word to the owner.
    virtual void Abort() = 0;
    // The owner let go: say goodbye to the peer if open, else just stop.
    virtual void Leave() = 0;
};

namespace {

// One class serves both plain and TLS connections, with the TLS steps compiled in only where
// needed. Each pending operation holds a shared pointer from Self(), so the session lives until
// its last handler has run and the client has let go.
template <bool Tls> class BeastSession final : public Session {
public:
    BeastSession(Core& core, std::shared_ptr<Listener> listener, ParsedUrl url, std::string urlText)
        : core_(core), listener_(std::move(listener)), url_(std::move(url)), urlText_(std::move(urlText)),
          resolver_(core.ioc), ws_(MakeStream(core)), deadline_(core.ioc) {
        // A fresh response says 200; until one arrives the status is none.
        response_.result(0);
    }

    void Start() override {
        auto& list = core_.sessions;
        // Swept on each start so that repeated reconnecting does not make the list grow; the
        // entries are weak and keep no session alive.
        std::erase_if(list, [](const std::weak_ptr<Session>& s) { return s.expired(); });
        list.push_back(weak_from_this());
        // One deadline covers the whole opening: resolving, connecting and both handshakes.
        // OnHandshake cancels it.
        deadline_.expires_after(core_.options.handshakeTimeout);
        deadline_.async_wait([self = Self()](ErrorCode ec) {
            // A cancelled wait also calls this handler, with an error, so only a real expiry goes
            // on to OnTimeout.
            if (!ec) {
                self->OnTimeout();
            }
        });
        resolver_.async_resolve(url_.host, url_.port, [self = Self()](ErrorCode ec, tcp::resolver::results_type r) {
            self->OnResolve(ec, r);
        });
    }

    void Send(Outgoing message) override {
        // Once a close has been asked for, whatever is sent after it is dropped.
        if (done_ || closing_) {
            return;
        }
        if (message.kind == Outgoing::Kind::Close) {
            closing_ = true;
            if (!open_) {
                // Nothing to hand shake with yet: the attempt simply ends.
                Finish(message.code, message.data);
                return;
            }
        }
        // Messages sent before the connection is open wait here until OnHandshake starts the
        // writing.
        out_.push_back(std::move(message));
        // The stream allows one write at a time; while one is running, OnWrite picks up the new
        // message when its turn comes.
        if (open_ && !writing_) {
            DoWrite();
        }
    }

    void Abort() override {
        // Set before the cancelling below, because the cancelled operations still call their
        // handlers, and this flag is what makes those return without an event.
        done_ = true;
        open_ = false;
        out_.clear();
        resolver_.cancel();
        deadline_.cancel();
        ErrorCode ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void Leave() override {
        // An open session whose close is already under way matches neither branch and is left to
        // finish it.
        if (open_ && !closing_) {
            Send({Outgoing::Kind::Close, "", static_cast<uint16_t>(websocket::close_code::going_away)});
        } else if (!open_) {
            Abort();
        }
    }

private:
    using Next = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

    static websocket::stream<Next> MakeStream(Core& core) {
        if constexpr (Tls) {
            return websocket::stream<Next>(core.ioc, core.tls);
        } else {
            return websocket::stream<Next>(core.ioc);
        }
    }

    std::shared_ptr<BeastSession> Self() { return std::static_pointer_cast<BeastSession>(shared_from_this()); }

    void OnTimeout() {
        // The expiry may already be queued when the handshake completes or the session is aborted,
        // and cancelling cannot take it back.
        if (open_ || done_) {
            return;
        }
        // No event is sent from here: closing the socket makes the pending step fail, and its
        // handler calls Fail, which words the error as a timeout.
        timedOut_ = true;
        resolver_.cancel();
        ErrorCode ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void OnResolve(ErrorCode ec, const tcp::resolver::results_type& results) {
        // After Abort a step can still complete without an error. Fail returns at once when done_
        // is set, so the chain of steps ends here silently; the handlers that follow rely on the
        // same test.
        if (ec || done_) {
            return Fail("resolving the host failed", ec);
        }
        // Tries the resolved addresses in turn until one accepts the connection.
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = Self()](ErrorCode e, const tcp::endpoint&) { self->OnConnect(e); });
    }

    void OnConnect(ErrorCode ec) {
        if (ec || done_) {
            return Fail("connecting failed", ec);
        }
        // Packets are small and each one is awaited: Nagle's delay would hold a message behind the peer's
        // delayed acknowledgement for tens of milliseconds.
        ErrorCode ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Tls) {
            auto& tlsStream = ws_.next_layer();
            SSL* ssl = tlsStream.native_handle();
            const bool ip = IsIpAddress(url_.host);
            // The server picks its certificate by the name it is reached under; an address is no name.
            if (!ip && !SSL_set_tlsext_host_name(ssl, url_.host.c_str())) {
                return Fail("setting the TLS server name failed",
                            ErrorCode(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            }
            if (core_.options.verifyPeer) {
                // OpenSSL checks the name along with the chain, so a mismatch is told apart from a bad chain.
                X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
                // Refuses certificate names with a wildcard inside a label, such as "w*"; a label
                // that is just "*" can still match.
                X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
                // An address is matched against the certificate's IP entries and a name against
                // its host names, hence the two calls. The length 0 tells OpenSSL that the name
                // ends at its null character.
                const int set = ip ? X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str())
                                   : X509_VERIFY_PARAM_set1_host(param, url_.host.c_str(), 0);
                if (!set) {
                    return Fail("setting the host name to verify failed",
                                ErrorCode(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
                }
            }
            tlsStream.async_handshake(asio::ssl::stream_base::client,
                                      [self = Self()](ErrorCode e) { self->OnTlsHandshake(e); });
        } else {
            StartHandshake();
        }
    }

    void OnTlsHandshake(ErrorCode ec) {
        // The handshake's own error does not tell a bad chain from a wrong name, so OpenSSL's
        // verify result is asked first. Aborted and timed out attempts skip this, since their
        // error comes from the closed socket.
        if (ec && !done_ && !timedOut_ && core_.options.verifyPeer) {
            if (const long result = SSL_get_verify_result(ws_.next_layer().native_handle()); result != X509_V_OK) {
                return Fail("the TLS handshake failed: certificate verify failed for host '" + url_.host +
                                "': " + VerifyFailure(result),
                            {});
            }
        }
        if (ec || done_) {
            return Fail("the TLS handshake failed", ec);
        }
        StartHandshake();
    }

    void StartHandshake() {
        // A larger message ends the read with message_too_big, which OnRead turns into an Error
        // event.
        ws_.read_message_max(core_.options.maxMessageBytes);
        ws_.async_handshake(response_, url_.host + ":" + url_.port, url_.target,
                            [self = Self()](ErrorCode e) { self->OnHandshake(e); });
    }

    void OnHandshake(ErrorCode ec) {
        if (ec || done_) {
            return Fail("the WebSocket handshake failed", ec);
        }
        open_ = true;
        deadline_.cancel();
        // The closing handshake gets the same time limit as the opening one.
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = core_.options.handshakeTimeout;
        // A quiet connection is never closed for being idle, and no pings are sent to probe it.
        limits.idle_timeout = websocket::stream_base::none();
        limits.keep_alive_pings = false;
        ws_.set_option(limits);
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Open;
        event.handshakeStatus = static_cast<int>(response_.result_int());
        // Emitted before the first read starts, so the Open event is handed to the sink ahead of
        // any message.
        Emit(std::move(event));
        DoRead();
        // Sends what was queued during the opening; with an empty queue DoWrite just returns.
        if (!writing_) {
            DoWrite();
        }
    }

    // Only one read is pending at a time: OnRead starts the next one after passing on the message.
    void DoRead() {
        ws_.async_read(in_, [self = Self()](ErrorCode ec, size_t) { self->OnRead(ec); });
    }

    void OnRead(ErrorCode ec) {
        if (done_) {
            return;
        }
        // The peer closed the connection in the orderly way, so this is reported as Closed with
        // its code and not as an Error.
        if (ec == websocket::error::closed) {
            return FinishWithPeerReason();
        }
        if (ec == websocket::error::message_too_big) {
            return Fail(
                "an incoming message is larger than " + std::to_string(core_.options.maxMessageBytes) + " bytes", {});
        }
        if (ec) {
            return Fail("the connection was lost", ec);
        }
        WebSocketEvent event;
        event.kind = ws_.got_binary() ? WebSocketEvent::Kind::Binary : WebSocketEvent::Kind::Text;
        event.data = beast::buffers_to_string(in_.data());
        // The next read appends to this buffer, so without this the next message would begin with
        // the bytes of this one.
        in_.consume(in_.size());
        Emit(std::move(event));
        DoRead();
    }

    void DoWrite() {
        if (out_.empty() || done_) {
            writing_ = false;
            return;
        }
        writing_ = true;
        // The message stays at the front until OnWrite removes it, because the write reads from
        // its storage. Adding to the end of a deque does not move the elements already in it.
        Outgoing& next = out_.front();
        if (next.kind == Outgoing::Kind::Close) {
            // A close frame carries at most this many bytes of reason.
            const size_t reasonBytes = std::min(next.data.size(), websocket::reason_string{}.max_size());
            ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(next.code),
                                                    beast::string_view(next.data.data(), reasonBytes)),
                            [self = Self()](ErrorCode ec) { self->OnCloseSent(ec); });
            return;
        }
        ws_.binary(next.kind == Outgoing::Kind::Binary);
        ws_.async_write(asio::buffer(next.data), [self = Self()](ErrorCode ec, size_t) { self->OnWrite(ec); });
    }

    void OnWrite(ErrorCode ec) {
        // Abort may have emptied the queue while the write was under way.
        if (!out_.empty()) {
            out_.pop_front();
        }
        if (ec) {
            writing_ = false;
            return Fail("sending failed", ec);
        }
        DoWrite();
    }

    // Runs when the whole closing handshake is over, peer's answer included, and not merely when
    // the close frame has left.
    void OnCloseSent(ErrorCode ec) {
        out_.clear();
        writing_ = false;
        if (ec) {
            return Fail("closing failed", ec);
        }
        FinishWithPeerReason();
    }

    void FinishWithPeerReason() {
        const websocket::close_reason& reason = ws_.reason();
        // 1005 is the protocol's reserved code for a close frame that carried no code.
        Finish(reason.code == websocket::close_code::none ? 1005 : static_cast<uint16_t>(reason.code),
               std::string(reason.reason.c_str(), reason.reason.size()));
    }

    // Also used for a close before the connection opened; the event then carries the caller's own
    // code and reason.
    void Finish(uint16_t code, std::string reason) {
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Closed;
        event.closeCode = code;
        event.data = std::move(reason);
        End(std::move(event));
    }

    void Fail(const std::string& what, ErrorCode ec) {
        // The first failure ends the session; handlers that are woken by the cancelling afterwards
        // report nothing.
        if (done_) {
            return;
        }
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Error;
        event.data = "WebSocket " + urlText_ + ": " + what;
        // The timeout takes precedence over the error code, which would only tell of the cancelled
        // step. With a limit of 5000 ms the text ends in "connecting failed: timed out after 5000
        // ms".
        if (timedOut_) {
            event.data += ": timed out after " + std::to_string(core_.options.handshakeTimeout.count()) + " ms";
        } else if (ec) {
            event.data += ": " + ec.message();
        }
        event.handshakeStatus = static_cast<int>(response_.result_int());
        // The status stays 0 until a response arrives, so it is added only when a server answered
        // the upgrade with something else, as in "(HTTP 404 Not Found)".
        if (event.handshakeStatus != 0 && !open_) {
            event.data +=
                " (HTTP " + std::to_string(event.handshakeStatus) + " " + std::string(response_.reason()) + ")";
        }
        End(std::move(event));
    }

    void End(WebSocketEvent event) {
        Emit(std::move(event));
        Abort();
    }

    void Emit(WebSocketEvent event) {
        // Holds the listener and not the session, so the event can still be delivered after the
        // session is gone.
        core_.sink([listener = listener_, event = std::move(event)] {
            if (!listener->alive) {
                return;
            }
            // Open sets the flag, Closed and Error clear it, and a message leaves it as it was:
            // one that arrives after the client's Close, which has already cleared the flag, does
            // not set it again.
            listener->open = event.kind == WebSocketEvent::Kind::Open ||
                             (listener->open &&
                              (event.kind == WebSocketEvent::Kind::Binary || event.kind == WebSocketEvent::Kind::Text));
            // A copy keeps the handler alive should it destroy its client.
            const auto handler = listener->handler;
            if (handler && *handler) {
                (*handler)(event);
            }
        });
    }

    // A plain reference: a shared pointer held by a session that waits in Core's own io_context
    // would keep Core alive in a circle.
    Core& core_;
    std::shared_ptr<Listener> listener_;
    ParsedUrl url_;
    std::string urlText_;
    tcp::resolver resolver_;
    websocket::stream<Next> ws_;
    asio::steady_timer deadline_;
    websocket::response_type response_;
    beast::flat_buffer in_;
    std::deque<Outgoing> out_;
    // True from the start of a write or close until the queue runs empty or the operation fails.
    bool writing_ = false;
    bool open_ = false;
    bool closing_ = false;
    bool done_ = false;
    bool timedOut_ = false;
};

// Reports a URL that cannot be opened; an Error event like every other failure.
class RejectedSession final : public Session {
public:
    RejectedSession(Core& core, std::shared_ptr<Listener> listener, std::string message)
        : core_(core), listener_(std::move(listener)), message_(std::move(message)) {}
    // Reported through the same I/O thread and sink as a real failure, so the handler is not
    // called from inside Connect.
    void Start() override {
        core_.sink([listener = listener_, message = message_] {
            if (listener->alive && listener->handler && *listener->handler) {
                const auto handler = listener->handler;
                WebSocketEvent event;
                event.data = message;
                (*handler)(event);
            }
        });
    }
    void Send(Outgoing) override {}
    void Abort() override {}
    void Leave() override {}

private:
    Core& core_;
    std::shared_ptr<Listener> listener_;
    std::string message_;
};

// The owner's handle to one connection at a time. It does no I/O itself but posts to the I/O
// thread, in call order, so a session's Start comes before the sends that follow Connect.
class BeastClient final : public IWebSocketClient {
public:
    explicit BeastClient(std::shared_ptr<Core> core) : core_(std::move(core)) {}

    ~BeastClient() override {
        handler_.reset();
        Detach();
    }

    void SetEventHandler(EventHandler handler) override {
        // A new object and not an assignment, because the old handler may be running right now,
        // perhaps making this very call.
        handler_ = std::make_shared<EventHandler>(std::move(handler));
        // An attempt already under way changes over to the new handler as well.
        if (listener_) {
            listener_->handler = handler_;
        }
    }

    void Connect(std::string_view url) override {
        Detach();
        // Each attempt gets its own listener, so late events of the one before meet a cleared
        // alive flag and cannot pass for events of this one.
        listener_ = std::make_shared<Listener>();
        listener_->handler = handler_;
        std::string why;
        const std::optional<ParsedUrl> parsed = ParseUrl(url, why);
        if (!parsed) {
            session_ = std::make_shared<RejectedSession>(
                *core_, listener_, "WebSocket " + std::string(url) + ": cannot open the URL: " + why);
        } else if (parsed->tls) {
            session_ = std::make_shared<BeastSession<true>>(*core_, listener_, *parsed, std::string(url));
        } else {
            session_ = std::make_shared<BeastSession<false>>(*core_, listener_, *parsed, std::string(url));
        }
        asio::post(core_->ioc, [session = session_] { session->Start(); });
    }

    bool IsOpen() const override { return listener_ && listener_->open; }

    void SendBinary(std::span<const uint8_t> bytes) override {
        // Copied, because the span belongs to the caller and the sending happens later on another
        // thread.
        Queue({Outgoing::Kind::Binary, std::string(bytes.begin(), bytes.end())});
    }

    void SendText(std::string_view text) override { Queue({Outgoing::Kind::Text, std::string(text)}); }

    void Close(uint16_t code, std::string_view reason) override {
        if (listener_) {
            // IsOpen turns false at once, without waiting for the Closed event.
            listener_->open = false;
        }
        Queue({Outgoing::Kind::Close, std::string(reason), code});
    }

private:
    void Queue(Outgoing message) {
        // Before the first Connect there is no session, and the message is dropped.
        if (session_) {
            asio::post(core_->ioc, [session = session_, message = std::move(message)]() mutable {
                session->Send(std::move(message));
            });
        }
    }

    // Silences the current attempt and lets it go.
    void Detach() {
        if (listener_) {
            listener_->alive = false;
            listener_->handler.reset();
            listener_.reset();
        }
        if (session_) {
            // Moving the pointer leaves session_ empty and gives the client's share to the posted
            // call, so Leave runs on the I/O thread like all other session work.
            asio::post(core_->ioc, [session = std::move(session_)] { session->Leave(); });
        }
    }

    // Declared first so that the session goes before the I/O it runs on.
    std::shared_ptr<Core> core_;
    std::shared_ptr<EventHandler> handler_;
    std::shared_ptr<Listener> listener_;
    std::shared_ptr<Session> session_;
};

} // namespace

BeastWebSockets::BeastWebSockets(Sink sink, BeastWebSocketsOptions options)
    : core_(std::make_shared<Core>(std::move(sink), std::move(options))) {
    // The thread holds its own share of Core, which keeps the io_context valid even when the
    // destructor detaches the thread.
    core_->thread = std::thread([core = core_] { core->ioc.run(); });
}

BeastWebSockets::~BeastWebSockets() {
    // A plain pointer is enough here, since the thread function holds Core until run() returns.
    asio::post(core_->ioc, [core = core_.get()] {
        for (const std::weak_ptr<Session>& weak : core->sessions) {
            if (const auto session = weak.lock()) {
                session->Abort();
            }
        }
        core->sessions.clear();
        // Makes run() return despite the work guard and without waiting for closing handshakes
        // still under way.
        core->ioc.stop();
    });
    if (std::this_thread::get_id() == core_->thread.get_id()) {
        // Destroyed by an event run on the I/O thread itself: it cannot join itself, so it finishes alone.
        core_->thread.detach();
    } else {
        core_->thread.join();
    }
}

std::unique_ptr<IWebSocketClient> BeastWebSockets::CreateClient() { return std::make_unique<BeastClient>(core_); }

// Written only while Core is being constructed, before the thread starts, so reading it needs no
// lock.
const std::string& BeastWebSockets::SetupError() const { return core_->setupError; }

} // namespace lumbera
