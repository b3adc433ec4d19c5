#include "backends/BeastWebSockets.h"
#include "engine/core/MainThreadQueue.h"

#include <utility> // the awaitable header uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

namespace lumbera {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Kind = WebSocketEvent::Kind;
using namespace std::chrono_literals;

constexpr auto kWaitLimit = 10s;

// A WebSocket server on loopback with its own I/O thread. Binary messages come back as they are; text
// messages come back too, except "close CODE REASON" (the server closes) and "big N" (it sends N bytes).
class TestServer {
public:
    // A silent server accepts TCP connections and never answers the handshake.
    explicit TestServer(bool silent = false) : silent_(silent) {
        asio::co_spawn(ioc_, Accept(), asio::detached);
        thread_ = std::thread([this] { ioc_.run(); });
    }
    ~TestServer() {
        ioc_.stop();
        thread_.join();
    }

    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/"; }

    // The close frames received from clients, in order.
    std::vector<std::pair<uint16_t, std::string>> Closes() {
        std::lock_guard lock(mutex_);
        return closes_;
    }
    // Waits until `count` connections have ended and released their sockets.
    bool WaitEnded(size_t count) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, kWaitLimit, [&] { return ended_ >= count; });
    }

private:
    asio::awaitable<void> Accept() {
        for (;;) {
            tcp::socket socket = co_await acceptor_.async_accept(asio::use_awaitable);
            if (silent_) {
                silentSockets_.push_back(std::move(socket));
                continue;
            }
            asio::co_spawn(ioc_, Serve(std::move(socket)), asio::detached);
        }
    }

    asio::awaitable<void> Serve(tcp::socket socket) {
        {
            websocket::stream<beast::tcp_stream> ws(std::move(socket));
            try {
                co_await ws.async_accept(asio::use_awaitable);
                for (;;) {
                    beast::flat_buffer buffer;
                    co_await ws.async_read(buffer, asio::use_awaitable);
                    std::string message = beast::buffers_to_string(buffer.data());
                    const bool binary = ws.got_binary();
                    std::istringstream words(message);
                    std::string command;
                    words >> command;
                    if (!binary && command == "close") {
                        uint16_t code = 0;
                        words >> code;
                        std::string reason;
                        std::getline(words >> std::ws, reason);
                        co_await ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code),
                                                                        beast::string_view(reason)),
                                                asio::use_awaitable);
                        break;
                    }
                    if (!binary && command == "big") {
                        size_t size = 0;
                        words >> size;
                        message.assign(size, 'x');
                        ws.binary(true);
                    } else {
                        ws.binary(binary);
                    }
                    co_await ws.async_write(asio::buffer(message), asio::use_awaitable);
                }
            } catch (const beast::system_error& e) {
                if (e.code() == websocket::error::closed) {
                    std::lock_guard lock(mutex_);
                    closes_.emplace_back(ws.reason().code,
                                         std::string(ws.reason().reason.data(), ws.reason().reason.size()));
                }
            }
        }
        std::lock_guard lock(mutex_);
        ++ended_;
        cv_.notify_all();
    }

    bool silent_;
    asio::io_context ioc_{1};
    tcp::acceptor acceptor_{ioc_, {asio::ip::make_address("127.0.0.1"), 0}};
    std::vector<tcp::socket> silentSockets_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::pair<uint16_t, std::string>> closes_;
    size_t ended_ = 0;
};

size_t CountEntries(const char* dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

std::string FreePortUrl() {
    asio::io_context ioc;
    tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), 0});
    // Nothing listens once the acceptor closes, so connecting there is refused.
    return "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
}

class BeastWebSocketsTest : public ::testing::Test {
protected:
    std::unique_ptr<BeastWebSockets> MakeFactory(BeastWebSocketsOptions options = {}) {
        return std::make_unique<BeastWebSockets>(
            [this](std::function<void()> event) { queue.Post(std::move(event), "websocket event"); }, options);
    }

    void Open(const std::string& url) {
        client = factory->CreateClient();
        client->SetEventHandler([this](const WebSocketEvent& e) {
            events.push_back(e);
            if (onEvent) {
                onEvent(e);
            }
        });
        client->Connect(url);
    }

    // Runs queued events on this thread until `done` holds or the time limit passes.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = MainThreadQueue::Clock::now() + kWaitLimit;
        while (!done()) {
            if (!queue.WaitUntil(deadline)) {
                return done();
            }
            queue.Drain(
                [](std::string_view name, std::string_view error) { ADD_FAILURE() << name << " raised: " << error; });
        }
        return true;
    }

    bool WaitFor(Kind kind, size_t count = 1) {
        return RunUntil([&] {
            return std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }) >=
                   static_cast<long>(count);
        });
    }

    // Every event the factory will ever send: its thread is joined first.
    void FinishFactory() {
        client.reset();
        factory.reset();
        queue.Drain([](std::string_view, std::string_view) {});
    }

    MainThreadQueue queue;
    std::unique_ptr<BeastWebSockets> factory = MakeFactory();
    std::vector<WebSocketEvent> events;
    std::function<void(const WebSocketEvent&)> onEvent;
    std::unique_ptr<IWebSocketClient> client;
};

TEST_F(BeastWebSocketsTest, OpensAndEchoesBinaryByteExact) {
    TestServer server;
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Open));
    EXPECT_EQ(events[0].handshakeStatus, 101);
    EXPECT_TRUE(client->IsOpen());

    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    bytes[0] = 0;
    client->SendBinary(bytes);
    ASSERT_TRUE(WaitFor(Kind::Binary));
    EXPECT_EQ(events.back().data, std::string(bytes.begin(), bytes.end()));
}

TEST_F(BeastWebSocketsTest, TextMessagesArriveAsText) {
    TestServer server;
    Open(server.Url());
    client->SendText("hello, 世界");
    ASSERT_TRUE(WaitFor(Kind::Text));
    EXPECT_EQ(events.back().data, "hello, 世界");
}

TEST_F(BeastWebSocketsTest, MessagesSentBeforeOpenGoOutInOrder) {
    TestServer server;
    Open(server.Url());
    for (int i = 0; i < 20; ++i) {
        const std::string text(static_cast<size_t>(i) * 1000 + 1, static_cast<char>('a' + i));
        client->SendBinary(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    ASSERT_TRUE(WaitFor(Kind::Binary, 20));
    std::vector<WebSocketEvent> binaries;
    std::copy_if(events.begin(), events.end(), std::back_inserter(binaries),
                 [](const auto& e) { return e.kind == Kind::Binary; });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(binaries[static_cast<size_t>(i)].data,
                  std::string(static_cast<size_t>(i) * 1000 + 1, static_cast<char>('a' + i)));
    }
}

TEST_F(BeastWebSocketsTest, ClientCloseSendsCodeAndReason) {
    TestServer server;
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Open));
    client->Close(4001, "bye now");
    EXPECT_FALSE(client->IsOpen());
    ASSERT_TRUE(WaitFor(Kind::Closed));
    EXPECT_EQ(events.back().closeCode, 4001);
    ASSERT_TRUE(server.WaitEnded(1));
    ASSERT_EQ(server.Closes().size(), 1u);
    EXPECT_EQ(server.Closes()[0], std::make_pair(uint16_t{4001}, std::string("bye now")));
}

TEST_F(BeastWebSocketsTest, ServerCloseReportsCodeAndReason) {
    TestServer server;
    Open(server.Url());
    client->SendText("close 4002 server says bye");
    ASSERT_TRUE(WaitFor(Kind::Closed));
    EXPECT_EQ(events.back().closeCode, 4002);
    EXPECT_EQ(events.back().data, "server says bye");
    EXPECT_FALSE(client->IsOpen());
}

TEST_F(BeastWebSocketsTest, RefusedConnectionIsOneErrorEvent) {
    const std::string url = FreePortUrl();
    Open(url);
    ASSERT_TRUE(WaitFor(Kind::Error));
    EXPECT_NE(events[0].data.find(url), std::string::npos) << events[0].data;
    EXPECT_NE(events[0].data.find("connecting failed"), std::string::npos) << events[0].data;
    FinishFactory();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BeastWebSocketsTest, MalformedUrlIsOneErrorEvent) {
    for (const char* url : {"http://127.0.0.1:1/", "ws://", "ws://:80/", "ws://host:/", "ws://host:0/",
                            "ws://host:65536/", "ws://host:8x/", "ws://[::1/", "wss://[::1]x/"}) {
        events.clear();
        Open(url);
        ASSERT_TRUE(WaitFor(Kind::Error)) << url;
        EXPECT_NE(events[0].data.find("cannot open the URL"), std::string::npos) << events[0].data;
    }
    FinishFactory();
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BeastWebSocketsTest, OversizeMessageIsAnErrorAndACloseAtTheLimit) {
    struct Case {
        size_t size;
        bool fits;
    };
    for (const Case c : {Case{1024, true}, Case{1025, false}}) {
        factory = MakeFactory({.maxMessageBytes = 1024});
        events.clear();
        TestServer server;
        Open(server.Url());
        client->SendText("big " + std::to_string(c.size));
        if (c.fits) {
            ASSERT_TRUE(WaitFor(Kind::Binary));
            EXPECT_EQ(events.back().data.size(), c.size);
            continue;
        }
        ASSERT_TRUE(WaitFor(Kind::Error));
        EXPECT_NE(events.back().data.find("larger than 1024 bytes"), std::string::npos) << events.back().data;
        EXPECT_FALSE(client->IsOpen());
        ASSERT_TRUE(server.WaitEnded(1));
        ASSERT_EQ(server.Closes().size(), 1u);
        EXPECT_EQ(server.Closes()[0].first, 1009);
        FinishFactory();
        EXPECT_EQ(events.size(), 2u) << "open, then the one error";
    }
}

TEST_F(BeastWebSocketsTest, SilentServerTimesOutTheHandshake) {
    factory = MakeFactory({.handshakeTimeout = 200ms});
    TestServer server(/*silent=*/true);
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Error));
    EXPECT_NE(events[0].data.find("timed out after 200 ms"), std::string::npos) << events[0].data;
}

TEST_F(BeastWebSocketsTest, ClientDestroyedOrClosedInsideItsOwnHandler) {
    TestServer server;
    // Destroyed by its Open event while an echo is on its way.
    onEvent = [this](const WebSocketEvent& e) {
        if (e.kind == Kind::Open) {
            client.reset();
        }
    };
    Open(server.Url());
    client->SendText("after the end");
    ASSERT_TRUE(WaitFor(Kind::Open));
    EXPECT_EQ(client, nullptr);
    ASSERT_TRUE(server.WaitEnded(1));
    EXPECT_EQ(server.Closes().at(0).first, 1001);

    // Closed by its first message, destroyed by its Closed event.
    events.clear();
    onEvent = [this](const WebSocketEvent& e) {
        if (e.kind == Kind::Text) {
            client->Close(1000, "done");
        } else if (e.kind == Kind::Closed) {
            client.reset();
        }
    };
    Open(server.Url());
    client->SendText("one");
    client->SendText("two");
    ASSERT_TRUE(WaitFor(Kind::Closed));
    EXPECT_EQ(client, nullptr);
    FinishFactory();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back().kind, Kind::Closed);
    EXPECT_EQ(events.back().closeCode, 1000);
}

TEST_F(BeastWebSocketsTest, DestroyingTheFactoryDropsItsConnections) {
    TestServer server;
    Open(server.Url());
    ASSERT_TRUE(WaitFor(Kind::Open));
    factory.reset();
    ASSERT_TRUE(server.WaitEnded(1));
    // The client outlives its factory harmlessly.
    client->SendText("nobody hears this");
    client->Close(1000, "");
    client->Connect(server.Url());
    client.reset();
    queue.Drain([](std::string_view, std::string_view) {});
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(BeastWebSocketsTest, ManyCyclesLeaveNoThreadsOrFilesBehind) {
    TestServer server;
    const auto cycle = [&](size_t round) {
        events.clear();
        Open(server.Url());
        ASSERT_TRUE(WaitFor(Kind::Open));
        client->Close(1000, "");
        ASSERT_TRUE(WaitFor(Kind::Closed));
        client.reset();
        ASSERT_TRUE(server.WaitEnded(round));
    };
    cycle(1); // warms up whatever the first connection sets up once
    const size_t fds = CountEntries("/proc/self/fd");
    const size_t threads = CountEntries("/proc/self/task");
    for (size_t round = 2; round <= 40; ++round) {
        if (round % 4 == 0) {
            factory = MakeFactory();
        }
        cycle(round);
    }
    EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
}

} // namespace
} // namespace lumbera
