#pragma once

#include "backends/CurlHttpClient.h"
#include "support/CoreFixture.h"
#include "support/LoopbackHttpServer.h"

#include <functional>
#include <string>

namespace lumbera::test {

// A loopback HTTP server on its own threads. Routes: /text (UTF-8), /latin1 (not UTF-8), /bytes (every byte value),
// /file (3 MiB, announced), /notmodified (304), /missing (404), /fail (500 with a 3 MiB body), /drop (announces 1 MiB,
// sends a little, closes), /stall (a little, then nothing until the server stops).
class HttpTestServer : public LoopbackHttpServer {
public:
    HttpTestServer();

    static const std::string& Text();
    static const std::string& Bytes();
    static const std::string& FileBody();
};

// An engine with the script API, the loopback server and an HTTP client whose stall time-out is 1 s wired in;
// RunUntil waits for the transfers.
class HttpFixture : public CoreFixture {
protected:
    HttpFixture();
    ~HttpFixture() override;

    HttpTestServer server;
    CurlHttpClient client;
};

} // namespace lumbera::test
