#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <memory>

namespace lumbera::test {

// A connection to the test run's X server that finds a process's window and acts on it like a user would:
// the real pointer (XTest), a resize, the close button. Kept apart from the test files, whose names Xlib's
// macros would clash with.
class XSession {
public:
    using WindowId = unsigned long;

    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Whether DISPLAY names a server that answered.
    bool Open() const { return display_ != nullptr; }
    // The viewable top-level window with the process id SDL puts on it (_NET_WM_PID); 0 when none shows up.
    WindowId WindowOf(pid_t pid, std::chrono::milliseconds timeout);
    void Size(WindowId w, int& width, int& height);
    // A press and release of the left button at a point of the window (pixels from its top-left), the window
    // raised first.
    void Click(WindowId w, int x, int y);
    void Resize(WindowId w, int width, int height);
    // What a window manager's close button sends (WM_DELETE_WINDOW).
    void Close(WindowId w);
    // The RGB the window shows at a point; -1s when it cannot be read.
    std::array<int, 3> Shown(WindowId w, int x, int y);

    struct Closer {
        void operator()(void* display) const;
    };

private:
    std::unique_ptr<void, Closer> display_;
};

} // namespace lumbera::test
