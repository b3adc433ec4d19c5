/*
 * Runs a scriptable WebSocket server on one I/O thread, with a coroutine for each connection.
 * Accept hands a new socket to Hold, ServeTls or Serve, and ServeTls continues into Serve once its
 * handshake is done. The coroutines record what happens under the mutex and signal cv, which the
 * Wait methods sleep on from the test's thread. Broadcast goes the other way: it posts work to the
 * I/O thread, where the list of open connections lives.
 */
#include "support/WsTestServer.h"

#include <utility> // the awaitable header uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace lumbera::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsTestServer::Impl {
    Impl(Mode m, const PemIdentity* identity) : mode(m) {
        if (identity) {
            tls.emplace(asio::ssl::context::tls_server);
            tls->use_certificate_chain(asio::buffer(identity->certPem));
            tls->use_private_key(asio::buffer(identity->keyPem), asio::ssl::context::pem);
        }
        // Spawned before the thread starts, so that run() finds work and does not return at once.
        asio::co_spawn(ioc, Accept(), asio::detached);
        thread = std::thread([this] { ioc.run(); });
    }
    ~Impl() {
        // The I/O thread uses the members below, so it must have finished before they are
        // destroyed.
        ioc.stop();
        thread.join();
    }

    // Each connection gets a coroutine of its own, so a slow or silent client does not hold up the
    // next accept.
    asio::awaitable<void> Accept() {
        for (;;) {
            tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
            {
                std::lock_guard lock(mutex);
                // Counted before the mode is looked at and before any handshake, so WaitConnected
                // works for both modes.
                ++connected;
                cv.notify_all();
            }
            if (mode == Mode::Silent) {
                asio::co_spawn(ioc, Hold(std::move(socket)), asio::detached);
                continue;
            }
            if (tls) {
                asio::co_spawn(ioc, ServeTls(std::move(socket)), asio::detached);
            } else {
                asio::co_spawn(ioc, Serve(websocket::stream<beast::tcp_stream>(std::move(socket))), asio::detached);
            }
        }
    }

    asio::awaitable<void> ServeTls(tcp::socket socket) {
        websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(std::move(socket), *tls);
        try {
            co_await ws.next_layer().async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
            // Null when the client sent no server name, which is recorded as "". The lock ends
            // with the try block, before Serve runs and takes the same mutex.
            const char* name = SSL_get_servername(ws.next_layer().native_handle(), TLSEXT_NAMETYPE_host_name);
            std::lock_guard lock(mutex);
            serverNames.emplace_back(name ? name : "");
        } catch (const beast::system_error&) {
            // A client that refuses the certificate ends here.
            std::lock_guard lock(mutex);
            // Only a failed TLS handshake is counted here; after a good one Serve counts the end,
            // so a connection is not counted twice.
            ++ended;
            cv.notify_all();
            co_return;
        }
        co_await Serve(std::move(ws));
    }

    // Reads and ignores what the client sends until it lets the connection go.
    asio::awaitable<void> Hold(tcp::socket socket) {
        std::vector<char> sink(4096); // on the heap: the coroutine frame stays small
        try {
            // There is no other way out of this loop than the exception a read throws when the
            // client closes or the connection fails.
            for (;;) co_await socket.async_read_some(asio::buffer(sink), asio::use_awaitable);
        } catch (const beast::system_error&) {
        }
        std::lock_guard lock(mutex);
        ++ended;
        cv.notify_all();
    }

    // The conversation for plain and TLS streams alike: handshake, registration for Broadcast,
    // then one reply per message. Closing, dropping and stream errors all lead to the count of
    // ended at the bottom.
    template <class Stream> asio::awaitable<void> Serve(Stream plain) {
        {
            // Shared with the commands the test runs on it, which may outlive this loop.
            auto stream = std::make_shared<Stream>(std::move(plain));
            Stream& ws = *stream;
            // The runner owns the stream, and each command it spawns holds its own reference too.
            // It only starts the command and does not wait for it.
            const auto runner = std::make_shared<Runner>([this, stream](const std::string& command) {
                asio::co_spawn(ioc, Run(stream, command), asio::detached);
            });
            try {
                ++handshaking;
                try {
                    co_await ws.async_accept(asio::use_awaitable);
                } catch (...) {
                    // The count must come down on failure as well, or later Broadcasts would wait
                    // out their whole deadline.
                    --handshaking;
                    throw;
                }
                // Nothing suspends between here and the push to open, so a Broadcast on this
                // thread finds the connection either still counted here or already listed there.
                --handshaking;
                {
                    std::lock_guard lock(mutex);
                    ++accepted;
                    cv.notify_all();
                }
                // Kept as a weak pointer, so the list does not hold an ended connection's stream
                // open.
                open.push_back(runner);
                for (;;) {
                    beast::flat_buffer buffer;
                    co_await ws.async_read(buffer, asio::use_awaitable);
                    std::string message = beast::buffers_to_string(buffer.data());
                    const bool binary = ws.got_binary();
                    if (binary) {
                        // Recorded before the echo is sent, so a client that has its echo back can
                        // rely on finding the message in ReceivedBinary.
                        std::lock_guard lock(mutex);
                        received.emplace_back(message.begin(), message.end());
                    }
                    std::istringstream words(message);
                    std::string command;
                    words >> command;
                    if (!binary && command == "close") {
                        uint16_t code = 0;
                        // "close 4000 going away" gives code 4000 and reason "going away": std::ws
                        // skips the space after the number and getline keeps the rest of the line.
                        words >> code;
                        std::string reason;
                        std::getline(words >> std::ws, reason);
                        co_await ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code),
                                                                        beast::string_view(reason)),
                                                asio::use_awaitable);
                        break;
                    }
                    if (!binary && command == "drop") {
                        // Closes the TCP socket beneath the WebSocket and any TLS layer, so no
                        // close frame goes out.
                        beast::get_lowest_layer(ws).socket().close();
                        break;
                    }
                    if (!binary && command == "big") {
                        size_t size = 0;
                        words >> size;
                        // The command text is replaced by the payload and sent by the common write
                        // below: "big 70000" yields 70000 bytes of 'x'.
                        message.assign(size, 'x');
                        ws.binary(true);
                    } else {
                        // The echo keeps the kind of the message, text or binary.
                        ws.binary(binary);
                    }
                    co_await ws.async_write(asio::buffer(message), asio::use_awaitable);
                }
            } catch (const beast::system_error& e) {
                // The read ends with this error when the closing handshake has taken place, and
                // reason() holds the client's code and text. Other errors, such as a lost
                // connection, add nothing to closes.
                if (e.code() == websocket::error::closed) {
                    std::lock_guard lock(mutex);
                    closes.emplace_back(ws.reason().code,
                                        std::string(ws.reason().reason.data(), ws.reason().reason.size()));
                }
            }
        }
        // The inner block has released the stream and the runner by now, so a test woken by this
        // count finds the socket gone, unless a broadcast command still holds the stream.
        std::lock_guard lock(mutex);
        ++ended;
        cv.notify_all();
    }

    // A command from the test for one connection; failures show as the connection's end.
    template <class Stream> static asio::awaitable<void> Run(std::shared_ptr<Stream> stream, std::string command) {
        Stream& ws = *stream;
        std::istringstream words(command);
        std::string verb;
        words >> verb;
        try {
            if (verb == "close") {
                uint16_t code = 0;
                words >> code;
                std::string reason;
                std::getline(words >> std::ws, reason);
                co_await ws.async_close(
                    websocket::close_reason(static_cast<websocket::close_code>(code), beast::string_view(reason)),
                    asio::use_awaitable);
            } else if (verb == "drop") {
                beast::get_lowest_layer(ws).socket().close();
            } else if (verb == "text") {
                std::string text;
                std::getline(words >> std::ws, text);
                ws.binary(false);
                // The buffer only refers to text, which lives in the coroutine frame until the
                // write has completed.
                co_await ws.async_write(asio::buffer(text), asio::use_awaitable);
            }
        } catch (const beast::system_error&) {
        }
    }

    // Runs a test's command on one open connection.
    using Runner = std::function<void(const std::string&)>;

    Mode mode;
    std::optional<asio::ssl::context> tls;
    // Connections past their handshake, and how many are still in it; I/O thread only.
    std::vector<std::weak_ptr<Runner>> open;
    int handshaking = 0;
    // Declared before the acceptor, which is built on it.
    asio::io_context ioc{1};
    // Port 0 lets the system choose a free port. It listens from construction on, so clients can
    // connect as soon as the server object exists.
    tcp::acceptor acceptor{ioc, {asio::ip::make_address("127.0.0.1"), 0}};
    std::thread thread;
    // Guards the records below, which the I/O thread writes and the test's thread reads.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<uint16_t, std::string>> closes;
    std::vector<std::string> serverNames;
    // These three only grow, so the Wait methods take totals since the server started, not numbers
    // of new events.
    size_t ended = 0;
    size_t accepted = 0;
    size_t connected = 0;
    std::vector<std::vector<uint8_t>> received;
};

WsTestServer::WsTestServer(Mode mode) : impl_(std::make_unique<Impl>(mode, nullptr)) {}
// The identity is read only while Impl is constructed, so the caller need not keep it.
WsTestServer::WsTestServer(const PemIdentity& tls) : impl_(std::make_unique<Impl>(Mode::Echo, &tls)) {}
WsTestServer::~WsTestServer() = default;

uint16_t WsTestServer::Port() const { return impl_->acceptor.local_endpoint().port(); }

std::string WsTestServer::Url() const { return Url("127.0.0.1"); }

std::string WsTestServer::Url(const std::string& host) const {
    return (impl_->tls ? "wss://" : "ws://") + host + ":" + std::to_string(Port()) + "/";
}

std::vector<std::pair<uint16_t, std::string>> WsTestServer::Closes() {
    std::lock_guard lock(impl_->mutex);
    return impl_->closes;
}

bool WsTestServer::WaitEnded(size_t count) {
    std::unique_lock lock(impl_->mutex);
    // The predicate is checked before sleeping, so a count already reached returns true at once;
    // false means the 10 s ran out.
    return impl_->cv.wait_for(lock, std::chrono::seconds(10), [&] { return impl_->ended >= count; });
}

std::vector<std::string> WsTestServer::ServerNames() {
    std::lock_guard lock(impl_->mutex);
    return impl_->serverNames;
}

bool WsTestServer::WaitConnected(size_t count) {
    std::unique_lock lock(impl_->mutex);
    return impl_->cv.wait_for(lock, std::chrono::seconds(10), [&] { return impl_->connected >= count; });
}

// The list and the handshake count have no lock, so the work is posted to the I/O thread and this
// call blocks until it is done. Calling it on that thread would therefore deadlock.
void WsTestServer::Broadcast(const std::string& command) {
    std::promise<void> started;
    // A client may see its connection open before the server's side has resumed past the handshake; such
    // connections get the command too, once they are registered (for up to 2 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [this, command, &started, deadline, attempt] {
        if (impl_->handshaking > 0 && std::chrono::steady_clock::now() < deadline) {
            // Posting again instead of looping lets the I/O thread run other handlers in between,
            // among them the handshake being waited for.
            asio::post(impl_->ioc, *attempt);
            return;
        }
        std::erase_if(impl_->open, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : impl_->open)
            if (auto run = weak.lock()) (*run)(command);
        started.set_value();
        *attempt = nullptr; // breaks the cycle through the capture
    };
    asio::post(impl_->ioc, *attempt);
    started.get_future().wait();
}

std::vector<std::vector<uint8_t>> WsTestServer::ReceivedBinary() {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

bool WsTestServer::WaitAccepted(size_t count) {
    std::unique_lock lock(impl_->mutex);
    return impl_->cv.wait_for(lock, std::chrono::seconds(10), [&] { return impl_->accepted >= count; });
}

size_t WsTestServer::Accepted() {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

std::string RefusingUrl() {
    asio::io_context ioc;
    // The system picks a free port, and its number is read while the acceptor still holds it.
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), 0});
    // Nothing listens once the acceptor closes, so connecting there is refused.
    return "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
}

} // namespace lumbera::testing
