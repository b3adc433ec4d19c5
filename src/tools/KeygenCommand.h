#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace lumbera {

// `lumbera keygen KEYFILE`: makes an Ed25519 key pair for signing update lists. KEYFILE gets the private key
// (PEM, mode 0600), KEYFILE.pub the public key text; out gets the public key and the config.json line that
// carries it. The private key is never printed. Status: 0 made; 1 the key could not be made or written;
// 2 KEYFILE or KEYFILE.pub exists already (nothing is overwritten).
int RunKeygen(const std::string& keyFile, std::ostream& out, std::ostream& err);

// Adds the `keygen` subcommand and its --help text; parsing fills keyFile.
CLI::App* AddKeygenSubcommand(CLI::App& cli, std::string& keyFile);

} // namespace lumbera
