/*
 * Acts on another process's window over one X connection, opened from DISPLAY by the constructor
 * and closed by the deleter. The other methods use that connection unchecked, so Open() has to be
 * true before they are called. WindowOf gives the id that the rest take. Xlib queues requests, so
 * Click, Resize and Close end with XSync, which returns once the server has handled them; the
 * program may still react later.
 */
#include "window/XSession.h"

#include "support/BackgroundProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace lumbera::test {

namespace {

// Shifts the channel down to start at bit 0: 0xFF8040 under mask 0x00FF00 gives 0x80, or 128. A
// zero mask is caught first because counting its trailing zeros is undefined.
int Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return -1;
    return int((pixel & mask) >> __builtin_ctzl(mask));
}

} // namespace

void XSession::Closer::operator()(void* display) const { XCloseDisplay(static_cast<Display*>(display)); }

XSession::XSession() {
    const char* name = std::getenv("DISPLAY");
    if (name && *name) display_.reset(XOpenDisplay(name));
}

XSession::~XSession() = default;

XSession::WindowId XSession::WindowOf(pid_t pid, std::chrono::milliseconds timeout) {
    Display* d = static_cast<Display*>(display_.get());
    WindowId found = 0;
    WaitUntil(
        [&] {
            // Looked up again in each round: with True, the atom is None until some client has
            // created it, which may happen only after the wait began.
            const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (pidAtom == None || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
                return false;
            for (unsigned i = 0; i < count && !found; ++i) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, rest = 0;
                unsigned char* value = nullptr;
                // Xlib hands back format 32 items as longs, even where a long has 64 bits, hence
                // the cast before the comparison.
                if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &rest,
                                       &value) == Success &&
                    value && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(value)) == pid) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) found = children[i];
                }
                if (value) XFree(value);
            }
            if (children) XFree(children);
            return found != 0;
        },
        timeout);
    return found;
}

void XSession::Size(WindowId w, int& width, int& height) {
    XWindowAttributes a{};
    XGetWindowAttributes(static_cast<Display*>(display_.get()), w, &a);
    width = a.width;
    height = a.height;
}

void XSession::Click(WindowId w, int x, int y) {
    Display* d = static_cast<Display*>(display_.get());
    XRaiseWindow(d, w);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates: with the window at (100, 50), the point (180,
    // 540) becomes (280, 590).
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void XSession::Resize(WindowId w, int width, int height) {
    Display* d = static_cast<Display*>(display_.get());
    XResizeWindow(d, w, unsigned(width), unsigned(height));
    XSync(d, False);
}

void XSession::Close(WindowId w) {
    Display* d = static_cast<Display*>(display_.get());
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the event to the client that created the window,
    // which then decides how to close.
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}

std::array<int, 3> XSession::Shown(WindowId w, int x, int y) {
    Display* d = static_cast<Display*>(display_.get());
    // Raised first, since XGetImage gives undefined contents for parts covered by other windows.
    XRaiseWindow(d, w);
    XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    std::array<int, 3> rgb{Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

} // namespace lumbera::test
