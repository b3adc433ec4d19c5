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
    std::string host = "127.0.0.1";
    std::optional<uint16_t> port;
    std::vector<std::string> tls; // CERT KEY
    std::optional<double> broadcastEvery;
    bool refuse = false;
    std::optional<double> dropAfter;
};

// Adds the `serve` subcommand, its flags and its --help text; parsing fills options.
CLI::App* AddServeSubcommand(CLI::App& cli, ServeOptions& options);

// `lumbera serve --game`: runs the demo game server, prints its address on one line, serves until SIGINT or
// SIGTERM. Status 0 after a signal, 1 when it cannot listen or load its TLS files, 2 without --game.
int RunServe(const ServeOptions& options);

} // namespace lumbera
