/*
 * Serves fixed bodies, error statuses and broken transfers over loopback HTTP, and gives the
 * engine a client that gives up quickly on a stalled one. Tests compare what arrives with Text,
 * Bytes and FileBody, the same strings the routes send. The client's events are posted to the
 * engine's queue rather than handled inside the client's callback. The constructor wires this
 * client into the engine's services, and the destructor puts the inherited one back.
 */
#include "HttpFixture.h"

#include <httplib.h>

#include <chrono>

namespace lumbera::test {

namespace {

using namespace std::chrono_literals;

CurlHttpClientOptions StallsQuickly() {
    CurlHttpClientOptions options;
    options.stallTimeout = 1s;
    // The client's speed is an average over the last seconds: the stalled route's first bytes would keep a
    // limit of 1 byte/s met for several seconds.
    options.lowSpeedBytesPerSecond = 100;
    return options;
}

} // namespace

const std::string& HttpTestServer::Text() {
    static const std::string text = "h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c";
    return text;
}
const std::string& HttpTestServer::Bytes() {
    static const std::string bytes = [] {
        std::string b;
        // Zero is among the values, so a body cut at a null character would show; the doubling
        // below makes 512 bytes.
        for (int i = 0; i < 256; ++i) b.push_back(char(i));
        return b + b;
    }();
    return bytes;
}
const std::string& HttpTestServer::FileBody() {
    // 3 << 20 is 3145728 bytes, built once and shared by the /file and /fail routes.
    static const std::string body = PatternBytes(3u << 20);
    return body;
}

HttpTestServer::HttpTestServer() {
    httplib::Server& routes = Routes();
    routes.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Text(), "text/plain; charset=utf-8");
    });
    routes.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xe9t\xe9", "text/plain; charset=iso-8859-1");
    });
    routes.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Bytes(), "application/octet-stream");
    });
    routes.Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(FileBody(), "application/octet-stream");
    });
    routes.Get("/notmodified", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    routes.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(FileBody(), "application/octet-stream");
    });
    routes.Get("/drop",
               [](const httplib::Request&, httplib::Response& res) { SendThenDrop(res, 1u << 20, "partial"); });
    routes.Get("/stall",
               [this](const httplib::Request&, httplib::Response& res) { SendThenStall(res, 100, "0123456789"); });
    // Started last, so that no request can arrive before its route is registered.
    Start();
}

HttpFixture::HttpFixture()
    : client([this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); },
             StallsQuickly()) {
    engine.GetServices().http.Wire(client);
}

// The body runs while the members still exist; then client, declared after server, is destroyed
// first.
HttpFixture::~HttpFixture() {
    // This client goes before the engine: the managers it outlives abort through the fixture's idle one.
    engine.GetServices().http.Wire(http);
}

} // namespace lumbera::test
