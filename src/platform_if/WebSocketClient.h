#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lumbera {

// What a WebSocket connection reports to its owner.
struct WebSocketEvent {
    enum class Kind { Open, Binary, Text, Closed, Error };
    Kind kind = Kind::Error;
    // Binary: the message bytes; Text: the message; Closed: the reason; Error: what failed and why.
    std::string data;
    // Closed: the close code the peer sent (1005 when it sent none).
    uint16_t closeCode = 0;
    // The HTTP status of the opening handshake's response, 0 when none arrived.
    int handshakeStatus = 0;
};

// One client connection. Calls never block and never throw; outcomes arrive as events through the handler,
// on the thread the factory's event sink runs them on. After an Error or Closed event no further events come.
// Destroying the client (also from inside its own handler) closes the connection and stops its events.
class IWebSocketClient {
public:
    using EventHandler = std::function<void(const WebSocketEvent&)>;

    virtual ~IWebSocketClient() = default;
    virtual void SetEventHandler(EventHandler handler) = 0;
    // Opens "ws://host:port/path" or "wss://host:port/path"; a malformed URL is an Error event.
    virtual void Connect(std::string_view url) = 0;
    // True between the Open event and the first Error or Closed event, or a Close call.
    virtual bool IsOpen() const = 0;
    // Messages queue behind one another; those sent before the Open event go out once it is open.
    virtual void SendBinary(std::span<const uint8_t> bytes) = 0;
    virtual void SendText(std::string_view text) = 0;
    // Starts the closing handshake; the Closed event follows.
    virtual void Close(uint16_t code, std::string_view reason) = 0;
};

// Makes clients that share the factory's I/O.
class IWebSocketFactory {
public:
    virtual ~IWebSocketFactory() = default;
    virtual std::unique_ptr<IWebSocketClient> CreateClient() = 0;
};

} // namespace lumbera
