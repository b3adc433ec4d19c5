/*
 * Sets up an engine that plays into the given audio output, writes clips as bundles where the
 * engine looks for its package data, and clicks a button the way a user would. Sound therefore
 * runs through the real content and pointer code, with only the output supplied by the test.
 */
#include "AudioFixture.h"

#include "audio/AudioShellComponents.h"
#include "audio/UIButtonSound.h"
#include "base/CaseFold.h"
#include "content/ContentSetup.h"
#include "engine/audio/AudioComponents.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "tools/BundleWriter.h"

namespace lumbera::test {

AudioFixture::AudioFixture(IAudioOutput& output) {
    engine.GetServices().audio.Wire(output);
    SetUpContent(engine);
    RegisterUiComponents(engine.ComponentTypes());
    RegisterAudioComponents(engine.ComponentTypes());
    RegisterAudioShellComponents(engine.ComponentTypes());
}

void AudioFixture::ClipBundle(const std::string& clipPath, const std::string& bytes) {
    // For "Sound/Click" the bundle is "sound/click", while the asset inside keeps its case:
    // "Click", with the file name "Click.wav".
    const std::string bundle = Lower(clipPath);
    BundleWriter writer(bundle);
    const std::string asset(AudioManager::AssetNameOf(clipPath));
    writer.AddFileAsset(asset, AssetKind::Audio, asset + ".wav", bytes);
    std::string error;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(writer.Write(package.Path() / "StreamingAssets" / bundle, error)) << error;
}

SceneObject* AudioFixture::SoundButton() {
    engine.Singleton<Screen>().SetSize(720, 1280);
    SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    SceneObject* button = engine.CreateObject("Button", canvas);
    auto* rect = button->AddComponent<RectTransform>();
    rect->SetSizeDelta({200, 80});
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    button->AddComponent<UIButtonSound>();
    return button;
}

void AudioFixture::Click(SceneObject* button) {
    auto& rect = static_cast<RectTransform&>(button->GetTransform());
    // Aimed at the button's centre on the screen, so the click has to find it by position; the
    // step then runs one frame.
    PointerInput::Of(engine).Click(UiSystem::ScreenCentre(rect));
    engine.Step(0.02);
}

} // namespace lumbera::test
