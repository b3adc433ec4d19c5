/*
 * Opens a desktop window through SDL, gives it an OpenGL ES context and turns SDL's event queue
 * into WindowEvents. Open starts the video subsystem and each later failure in it stops that
 * again; once a window exists, its destructor does so. The order is Open, CreateGlContext, then
 * drawing, Swap and Poll, with the context destroyed before the window, whose handle it borrows.
 */
#include "backends/SdlWindow.h"

#include "backends/SdlSubsystem.h"

#include <SDL.h>

namespace lumbera {
namespace {

// SDL gives an empty string when no error was set, so the message gets a filler instead of ending
// in nothing.
std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "no reason given";
}

void QuitVideo() { QuitSdlSubsystem(SDL_INIT_VIDEO); }

class SdlGlContext : public GlContext {
public:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlGlContext() override {
        // A context still current on this thread is released first, so that the thread is not left
        // with a deleted one.
        if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    SdlGlContext(const SdlGlContext&) = delete;
    SdlGlContext& operator=(const SdlGlContext&) = delete;
    bool MakeCurrent() const override {
        // Asking first spares a switch when the context is already current on this thread.
        if (SDL_GL_GetCurrentContext() == context_) return true;
        return SDL_GL_MakeCurrent(window_, context_) == 0;
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height, std::string& why) {
    // The run keeps its own signal handling (SDL would turn an interrupt into a quit event), and an X display
    // gets its context through EGL, which the drawing code is linked against.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The signal hint has to be set before this call, because SDL installs its handlers while it
    // starts.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = "SDL video: " + SdlError();
        return nullptr;
    }
    // Without a display server SDL falls back to drivers whose windows nobody sees.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        why = "SDL found no display server (DISPLAY and WAYLAND_DISPLAY name none that answers), only its '" + driver +
              "' video driver";
        QuitVideo();
        return nullptr;
    }
    // Held until the process ends: unloading would terminate the EGL display, whose driver then leaves its
    // allocations behind unreachable (the headless display is never terminated either).
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        why = "SDL OpenGL ES library: " + SdlError();
        QuitVideo();
        return nullptr;
    }
    // The attributes are global to SDL and read when the window and its context are made, so they
    // are reset and set before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn off screen and copied in: the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        why = "SDL window of " + std::to_string(width) + "x" + std::to_string(height) + ": " + SdlError();
        QuitVideo();
        return nullptr;
    }
    return std::make_unique<SdlWindow>(window);
}

SdlWindow::~SdlWindow() {
    // The window goes before the video subsystem that made it.
    SDL_DestroyWindow(window_);
    QuitVideo();
}

std::unique_ptr<GlContext> SdlWindow::CreateGlContext(std::string& why) {
    // SDL makes the new context current on this thread, and the swap interval set below applies to
    // the current context.
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) {
        why = "SDL OpenGL ES 3.0 context: " + SdlError();
        return nullptr;
    }
    // The run paces its own frames; a swap does not wait for the display.
    SDL_GL_SetSwapInterval(0);
    return std::make_unique<SdlGlContext>(window_, context);
}

void SdlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void SdlWindow::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

// Empties SDL's whole queue. In the switch, break leads to the push_back at the end, while
// continue drops the event and takes the next.
void SdlWindow::Poll(std::vector<WindowEvent>& out) {
    const Uint32 id = SDL_GetWindowID(window_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        WindowEvent w;
        switch (e.type) {
        // Closing the last window can bring both a window close and a quit event, so a caller may
        // see Close twice for one click.
        case SDL_QUIT:
            w.kind = WindowEvent::Kind::Close;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) continue;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                w.kind = WindowEvent::Kind::Close;
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // SDL sends this for size changes by the user and by the program alike, with the
                // new width and height in window coordinates.
                w.kind = WindowEvent::Kind::Resized;
                w.x = e.window.data1;
                w.y = e.window.data2;
            } else {
                continue;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) continue;
            w.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::ButtonDown : WindowEvent::Kind::ButtonUp;
            w.x = e.button.x;
            w.y = e.button.y;
            break;
        case SDL_MOUSEMOTION:
            w.kind = WindowEvent::Kind::Motion;
            w.x = e.motion.x;
            w.y = e.motion.y;
            break;
        case SDL_MOUSEWHEEL: {
            w.kind = WindowEvent::Kind::Wheel;
            // With a flipped (natural) direction SDL's values have the opposite sign: a flipped y
            // of -1 comes out as 1.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            w.wheelX = flip * float(e.wheel.x);
            w.wheelY = flip * float(e.wheel.y);
            break;
        }
        case SDL_TEXTINPUT:
            w.kind = WindowEvent::Kind::Text;
            // The text is copied, since the next SDL_PollEvent overwrites e.
            w.text = e.text.text;
            break;
        case SDL_KEYDOWN:
            w.kind = WindowEvent::Kind::Key;
            // Only editing keys pass; typed characters arrive as Text events. Key repeats are not
            // filtered, so a held Backspace keeps reporting.
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                w.key = WindowEvent::EditKey::Return;
            else if (e.key.keysym.sym == SDLK_ESCAPE)
                w.key = WindowEvent::EditKey::Escape;
            else if (e.key.keysym.sym == SDLK_BACKSPACE)
                w.key = WindowEvent::EditKey::Backspace;
            else
                continue;
            break;
        default:
            continue;
        }
        out.push_back(std::move(w));
    }
}

} // namespace lumbera
