#pragma once

#include "tools/PackCommand.h"

#include <optional>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace lumbera {

// What `lumbera publish` was asked to do.
struct PublishOptions {
    std::string contentDir;
    std::string outDir;
    std::string version;
    std::optional<std::string> scriptsDir;
    std::optional<std::string> signKeyFile;
};

// `lumbera publish CONTENT_DIR OUT_DIR --version V [--scripts DIR] [--sign KEYFILE]`: packs the content (as
// `lumbera pack`) and writes the update server's folder OUT_DIR/Android: the list md5files.txt (version V, then
// "md5 path" per published file) and one zip per file at StreamingAssets/<path with extension zip>, holding the
// file under its own name. Scripts below DIR are published as "Lua/<path>". With --sign, md5files.txt.sig holds
// the list's Ed25519 signature; without it a stale signature is removed. Archives are written before the list,
// so a failed run never leaves a list that names a missing archive.
// Status: 0 published; 1 bad content, a path the list cannot hold, or a failed write; 2 bad version, unusable
// folders or a bad key file (nothing written).
int RunPublish(const PublishOptions& options, const PackServices& services, std::ostream& out, std::ostream& err,
               ProgressBar::Style style);

// Adds the `publish` subcommand, its arguments and its --help text; parsing fills options.
CLI::App* AddPublishSubcommand(CLI::App& cli, PublishOptions& options);

} // namespace lumbera
