/*
 * Opens the window of a run, ties its events to the engine's pointer input and shows finished
 * frames in it. Open builds the window, its OpenGL ES context and the drawing device in that
 * order, each needing the one before, and returns null with the reason at the first failure.
 * Present then copies the device's frame into the window and swaps.
 */
#include "app/DesktopWindow.h"

#include "app/WindowInput.h"
#include "backends/Gles3RenderDevice.h"
#include "backends/SdlWindow.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Screen.h"
#include "engine/ui/PointerInput.h"

#include <filesystem>

namespace lumbera {

std::unique_ptr<DesktopWindow> DesktopWindow::Open(Engine& engine, const RunOptions& options,
                                                   DesktopScreenKeyboard* keyboard, std::string& why) {
    const Screen& screen = engine.Singleton<Screen>();
    const WindowSize size = WindowSizeFor({screen.Width(), screen.Height()}, options.windowScale);
    // A path ending in a slash has an empty last part, so the title is then plain "Lumbera".
    std::string name = std::filesystem::path(options.packageDir).lexically_normal().filename().string();
    auto window = SdlWindow::Open(name.empty() ? "Lumbera" : "Lumbera: " + name, size.width, size.height, why);
    if (!window) return nullptr;
    auto context = window->CreateGlContext(why);
    if (!context) return nullptr;
    auto device = Gles3RenderDevice::Create(std::move(context), screen.Width(), screen.Height(), why);
    if (!device) {
        why = "window OpenGL ES: " + why;
        return nullptr;
    }
    // The window manager may have given another size than asked for.
    WindowSize actual;
    window->Size(actual.width, actual.height);
    // The window itself is moved into the result below, so the input keeps this plain pointer; the
    // window must live as long as the input polls it.
    SdlWindow* events = window.get();
    auto input = std::make_unique<WindowInput>(engine, size, options.windowScale,
                                               [events](std::vector<WindowEvent>& out) { events->Poll(out); });
    input->SetScreenKeyboard(keyboard);
    if (actual.width != size.width || actual.height != size.height) {
        WindowEvent resized;
        resized.kind = WindowEvent::Kind::Resized;
        resized.x = actual.width;
        resized.y = actual.height;
        std::vector<PointerAction> none;
        input->Handle(resized, none);
    }
    // Done after the last step that can fail, so a failed Open leaves the engine's pointer input
    // as it was.
    PointerInput::Of(engine).SetSource(std::move(input));
    return std::make_unique<DesktopWindow>(std::move(window), std::move(device));
}

DesktopWindow::DesktopWindow(std::unique_ptr<SdlWindow> window, std::unique_ptr<Gles3RenderDevice> device)
    : window_(std::move(window)), device_(std::move(device)) {}

DesktopWindow::~DesktopWindow() = default;

IRenderDevice& DesktopWindow::Device() { return *device_; }

bool DesktopWindow::Present(std::string& why) {
    int width = 0, height = 0;
    // Asked for at each frame, because the window can be resized and its size in pixels can differ
    // from its size in window units.
    window_->DrawableSize(width, height);
    if (!device_->BlitToDefaultFramebuffer(width, height, why)) return false;
    window_->Swap();
    return true;
}

} // namespace lumbera
