/*
 * Captures a rectangle of the screen and either turns it into a texture or saves it as a JPEG
 * file. Both ways start in Capture, which checks the rectangle, reads the whole screen and copies
 * the wanted part out; saving then goes through the image codec and SaveFileBytes. Failures seen
 * here are logged rather than thrown, so a caller gets a null texture or no file.
 */
#include "base/NumberText.h"
#include "base/Quoted.h"
#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"
#include "platform_if/ImageCodec.h"
#include "platform_if/ScreenPixels.h"
#include "util/CaptureImages.h"
#include "util/GameUtils.h"

#include <optional>

namespace lumbera {

namespace {

constexpr int kJpegQuality = 75;

std::string RectText(float x, float y, float w, float h) {
    return "(" + NumberText(x) + ", " + NumberText(y) + ", " + NumberText(w) + ", " + NumberText(h) + ")";
}

// The screen rectangle as an opaque image, or nullopt after logging why there is none.
std::optional<PixelImage> Capture(Engine& engine, float x, float y, float w, float h) {
    Log& log = engine.GetLog();
    const auto fail = [&](const std::string& why) {
        log.Error("Cannot capture the screen rectangle " + RectText(x, y, w, h) + ": " + why);
        return std::nullopt;
    };
    std::string why;
    // The rectangle is checked before the screen is read, so a bad request costs no pixel read. On
    // refusal the reason comes back in why.
    const std::optional<PixelRect> rect = CaptureRectOf(x, y, w, h, GameUtils::kMaxCaptureSide, why);
    if (!rect) return fail(why);
    const ServiceSlot<IScreenPixels>& screenPixels = engine.GetServices().screenPixels;
    if (!screenPixels.Wired()) return fail(screenPixels.MissingMessage());
    const PixelImage screen = screenPixels.Get().Read(why);
    // The reader may leave why empty, and the log line still needs a reason.
    if (!screen.Valid()) return fail(why.empty() ? "the screen gave no pixels" : why);
    bool offScreen = false;
    // Leaving the screen is only worth a warning: the image is still returned.
    PixelImage image = CopyOpaque(screen, *rect, offScreen);
    if (offScreen)
        log.Warning("The screen rectangle " + RectText(x, y, w, h) + " reaches past the " +
                    std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                    " screen; the part off the screen is black");
    return image;
}

void SaveAsJpeg(Engine& engine, const PixelImage& image, const std::string& path) {
    const ServiceSlot<const IImageCodec>& codec = engine.GetServices().imageCodec;
    const auto fail = [&](const std::string& why) {
        engine.GetLog().Error("Cannot save the screen capture " + Quoted(path) + ": " + why);
    };
    if (!codec.Wired()) return fail(codec.MissingMessage());
    // Not const, so that the encoded bytes can be moved into SaveFileBytes below instead of
    // copied.
    ImageEncodeResult jpeg = codec.Get().EncodeJpeg(image, kJpegQuality);
    if (!jpeg.Ok()) return fail("JPEG encoding failed: " + jpeg.error);
    // SaveFileBytes logs its own write errors, so there is no result to check here.
    GameUtils::SaveFileBytes(engine, path, std::move(jpeg.bytes));
}

} // namespace

Texture* GameUtils::CaptureScreen(Engine& engine, float x, float y, float w, float h) {
    std::optional<PixelImage> image = Capture(engine, x, y, w, h);
    // Null means the capture failed and Capture has already logged why.
    if (!image) return nullptr;
    return engine.CreateAsset<Texture>("ScreenCapture", std::move(*image));
}

void GameUtils::CaptureScreenAndSave(Engine& engine, float x, float y, float w, float h, const std::string& mFilePath) {
    if (std::optional<PixelImage> image = Capture(engine, x, y, w, h)) SaveAsJpeg(engine, *image, mFilePath);
}

// Turns the pixels rather than texture assets, so a save leaves no textures behind.
void GameUtils::CaptureScreenAndRotateSave(Engine& engine, float x, float y, float w, float h,
                                           const std::string& mFilePath) {
    if (std::optional<PixelImage> image = Capture(engine, x, y, w, h))
        SaveAsJpeg(engine, RotateQuarterClockwise(*image), mFilePath);
}

// Builds a second texture asset under the same name and leaves the source texture as it was.
Texture* GameUtils::RotateTexture(Engine& engine, const Texture& texture) {
    return engine.CreateAsset<Texture>(texture.Name(), RotateQuarterClockwise(texture.GetImage()));
}

} // namespace lumbera
