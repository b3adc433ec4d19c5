#pragma once

#include "app/RunOptions.h"
#include "engine/scene/RectTransform.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace lumbera {

// Numeric flags read in plain decimal ("010" is ten, "0x10" is refused), with errors that quote the text and
// say what is wrong with it; CLI11 puts the flag in front: "--frames: 'abc' is not a whole number".
CLI::Option* AddWholeNumberFlag(CLI::App& app, const std::string& name, std::optional<int64_t>& out, int64_t least,
                                const std::string& help);
CLI::Option* AddWholeNumberFlag(CLI::App& app, const std::string& name, std::optional<uint64_t>& out,
                                const std::string& help);
// A TCP port, 0 to 65535 (0: any free port): "--port: '70000' is not a port from 0 to 65535".
CLI::Option* AddPortFlag(CLI::App& app, const std::string& name, std::optional<uint16_t>& out, const std::string& help);
// A finite number above 0.
CLI::Option* AddPositiveNumberFlag(CLI::App& app, const std::string& name, std::optional<double>& out,
                                   const std::string& help);

// A rectangle of screen pixels "X,Y,W,H" from the lower-left corner (the screen's safe area): X and Y 0 or more,
// W and H above 0, all finite. The text's reading, or why it is not one.
std::optional<Rect> ReadPixelRect(const std::string& text, std::string& why);
CLI::Option* AddPixelRectFlag(CLI::App& app, const std::string& name, std::optional<Rect>& out,
                              const std::string& help);
// A screen size "WxH" in whole pixels, each side 1 to kMaxScreenSide: "--screen: '7x' is not WxH".
constexpr int kMaxScreenSide = 16384;
CLI::Option* AddScreenSizeFlag(CLI::App& app, const std::string& name, ScreenSize& out, const std::string& help);

// "N DIR": a whole number of frames above 0 and a folder ("--screenshot-every: 'x' is not a whole number").
CLI::Option* AddScreenshotSeriesFlag(CLI::App& app, const std::string& name, std::optional<ScreenshotSeries>& out,
                                     const std::string& help);

} // namespace lumbera
