#pragma once

#include "support/TestCertificates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumbera::testing {

// A WebSocket server on loopback with its own I/O thread, for tests of clients. Binary messages come back
// as they are; text messages come back too, except these commands:
//   "close CODE REASON"  the server closes with that code and reason
//   "big N"              it sends one binary message of N bytes
//   "drop"               it drops the TCP connection without a closing handshake
class WsTestServer {
public:
    enum class Mode {
        Echo,   // answers as above
        Silent, // accepts TCP connections and never answers the handshake; one the client drops has ended
    };

    explicit WsTestServer(Mode mode = Mode::Echo);
    // An echo server over TLS that shows this certificate.
    explicit WsTestServer(const PemIdentity& tls);
    ~WsTestServer();
    WsTestServer(const WsTestServer&) = delete;
    WsTestServer& operator=(const WsTestServer&) = delete;

    uint16_t Port() const;
    // "ws://127.0.0.1:PORT/" ("wss://" over TLS).
    std::string Url() const;
    // The same with another host name, such as "localhost", for checks of the name.
    std::string Url(const std::string& host) const;

    // The close frames received from clients, in order.
    std::vector<std::pair<uint16_t, std::string>> Closes();
    // Waits (up to 10 s) until `count` connections have ended and released their sockets.
    bool WaitEnded(size_t count);
    // The server names (SNI) of the TLS handshakes that completed, "" for none, in order.
    std::vector<std::string> ServerNames();
    // Waits (up to 10 s) until `count` TCP connections have been accepted, in either mode.
    bool WaitConnected(size_t count);
    // Connections whose WebSocket handshake completed so far.
    size_t Accepted();
    // Waits (up to 10 s) until `count` handshakes have completed on the server's side, which may be a moment
    // after the client saw its connection open.
    bool WaitAccepted(size_t count);
    // Runs a command on every open connection, as if its client had sent it: "close CODE REASON", "drop", or
    // "text TEXT" (the server sends TEXT as a text message). Returns once the command has been started.
    void Broadcast(const std::string& command);
    // The binary messages received so far, in order, byte for byte.
    std::vector<std::vector<uint8_t>> ReceivedBinary();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// "ws://127.0.0.1:PORT" of a port nothing listens on, so connecting there is refused.
std::string RefusingUrl();

} // namespace lumbera::testing
