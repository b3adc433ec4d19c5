#pragma once

#include "tools/ProgressBar.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace lumbera {

class ComponentRegistry;
class IFontEngine;
class IImageCodec;

// What `lumbera pack` was asked to do.
struct PackOptions {
    std::string contentDir;
    std::string outDir;
};

// What packing needs from outside the tools: the image codec that checks pictures, the font engine that checks
// fonts, and the registration of the component types templates may name.
struct PackServices {
    const IImageCodec& codec;
    const IFontEngine& fonts;
    std::function<void(ComponentRegistry&)> registerComponents;
};

// `lumbera pack CONTENT_DIR OUT_DIR`: one bundle file per content folder (OUT_DIR/<bundle name>) and the
// manifest bundle OUT_DIR/StreamingAssets with every bundle's complete dependency list in load order.
// Progress goes to err in the given style, warnings and errors to err, the summary to out. The same content
// gives the same bytes, so a bundle whose files did not change keeps its digest.
// Status: 0 packed; 1 bad content (template or its asset reference, image, font, sprite list, schema, dependency,
// cycle) or a failed write;
// 2 unusable folders (CONTENT_DIR missing or unreadable, OUT_DIR not creatable or inside CONTENT_DIR).
int RunPack(const PackOptions& options, const PackServices& services, std::ostream& out, std::ostream& err,
            ProgressBar::Style style);

struct PackTotals {
    size_t bundles = 0;
    size_t assets = 0;
    uintmax_t bytes = 0;
};

// Packs as RunPack does, without the summary, for commands built on packing; diagnostics start with `who`
// ("lumbera publish"). Returns RunPack's status and fills totals.
int PackContent(const PackOptions& options, const PackServices& services, std::ostream& err, ProgressBar::Style style,
                std::string_view who, PackTotals& totals);

// Whether `path` is `folder` or lies below it, links resolved as far as they exist.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Adds the `pack` subcommand, its arguments and its --help text to the command line; parsing fills options.
CLI::App* AddPackSubcommand(CLI::App& cli, PackOptions& options);

} // namespace lumbera
