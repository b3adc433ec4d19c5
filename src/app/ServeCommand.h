#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace lumbera {

// What `lumbera serve` was asked to do.
struct ServeOptions {
    bool game = false;
    std::optional<std::string> update; // the folder to serve
    std::string host = "127.0.0.1";
    std::optional<uint16_t> port;
    std::vector<std::string> tls; // CERT KEY
    std::optional<double> broadcastEvery;
    std::optional<uint64_t> seed;
    std::optional<double> bannerEvery;
    bool refuse = false;
    std::optional<double> dropAfter;
};

// Adds the `serve` subcommand, its flags and its --help text; parsing fills options.
CLI::App* AddServeSubcommand(CLI::App& cli, ServeOptions& options);

// `lumbera serve --game`: runs the demo game server, prints its address on one line, serves until SIGINT or
// SIGTERM. `lumbera serve --update DIR`: serves the folder over HTTP the same way. Status 0 after a signal, 1
// when it cannot listen, load its TLS files or open DIR, 2 without exactly one of --game and --update or with a
// flag the chosen server does not take.
int RunServe(const ServeOptions& options);

} // namespace lumbera
