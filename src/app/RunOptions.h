#pragma once

#include "engine/scene/RectTransform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

// Screen pixels.
struct ScreenSize {
    int width = 720;
    int height = 1280;
};

// Frame-numbered screenshots every so many frames into a folder.
struct ScreenshotSeries {
    int64_t every = 1;
    std::string dir;
};

// What `lumbera run` was asked to do.
struct RunOptions {
    std::string packageDir;
    std::string dataDir;    // empty: the default under the user's data home
    std::string configFile; // empty: PACKAGE_DIR/config.json
    std::string hostRules;  // empty: the config's hostRules, if any
    std::string logFile;
    std::vector<std::string> defaultFonts; // empty: Debian's installed Latin and CJK fonts
    std::optional<int64_t> frames;         // quit after this many frames
    std::optional<double> fixedDt;         // manual clock with this step, no sleeping
    bool paced = false;                    // with fixedDt: frames at most one step of wall time apart
    std::optional<uint64_t> seed;
    std::optional<Rect> safeArea; // screen pixels; none: the config's, if any, else the whole screen
    ScreenSize screen;            // the screen the canvases adapt to
    std::string screenshot;       // PNG of the last frame, written at quit; empty: none
    std::optional<ScreenshotSeries> screenshotSeries;
    bool window = false;           // draw into a desktop window, whose mouse is the touch
    double windowScale = 1.0;      // window pixels per screen pixel
    bool confirmQuestions = false; // answer every message box with its sure button
};

} // namespace lumbera
