#pragma once

#include <cstdint>

namespace lumbera {

class DesktopHostActivity;
class Engine;

// Connects the desktop host to an engine while it lives: the host's messages go through the main-thread queue
// to the scene object they name (between frames, like network events), and its delayed answers count the
// engine's frames and its unscaled clock (the host does not pause with the game's time scale).
class DesktopHostLink {
public:
    DesktopHostLink(Engine& engine, DesktopHostActivity& host);
    ~DesktopHostLink();
    DesktopHostLink(const DesktopHostLink&) = delete;
    DesktopHostLink& operator=(const DesktopHostLink&) = delete;

private:
    Engine& engine_;
    DesktopHostActivity& host_;
    uint64_t frameSystem_ = 0;
};

} // namespace lumbera
