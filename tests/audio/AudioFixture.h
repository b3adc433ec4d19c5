#pragma once

#include "audio/AudioManager.h"
#include "support/CoreFixture.h"

#include <string>

namespace lumbera::test {

// An engine with the content services, the audio and UI components, and an audio output of the test's
// choice; clips are real bundles in the package's data folder.
class AudioFixture : public CoreFixture {
protected:
    explicit AudioFixture(IAudioOutput& output);

    // A bundle named after the clip path (lower case, as packed) holding one audio asset named by its last
    // segment, from these file bytes.
    void ClipBundle(const std::string& clipPath, const std::string& bytes);
    AudioManager& Manager() { return *AudioManager::Instance(engine); }
    // A button on a root canvas, with a click sound of the default clip path; Click presses it through the pointer.
    SceneObject* SoundButton();
    void Click(SceneObject* button);
};

} // namespace lumbera::test
