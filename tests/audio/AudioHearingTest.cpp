#include "AudioFixture.h"
#include "backends/NullAudioOutput.h"
#include "backends/SdlMixerAudio.h"
#include "support/DiskAudio.h"
#include "support/ToneWav.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lumbera::test {
namespace {

constexpr size_t kToneFrames = size_t(0.1 * SdlMixerAudio::kFrequency);
// What the device may hold back between a start and its first mixed frame, and some silence after.
constexpr size_t kSlackFrames = 3 * 1024;

// The real output on SDL's file-writing driver; it opens before the engine and closes after it.
struct DiskOutput {
    DiskOutput() {
        std::string error;
        device = SdlMixerAudio::Open(error);
        if (!device) ADD_FAILURE() << error;
    }
    IAudioOutput& Output() { return device ? static_cast<IAudioOutput&>(*device) : silent; }

    DiskAudio disk;
    std::unique_ptr<SdlMixerAudio> device;
    NullAudioOutput silent;
};

class AudioHearingTest : public DiskOutput, public AudioFixture {
protected:
    AudioHearingTest() : AudioFixture(Output()) {
        ClipBundle("Music/tone", ToneWav(0.1));
        ClipBundle("Music/sfx_ui_button_in", ToneWav(0.1, 880.0));
    }
    // Lets what was started play out and be written, with silence after it.
    void PlayOut(size_t frames = kToneFrames) { ASSERT_TRUE(disk.WaitForMoreFrames(frames + kSlackFrames)); }
};

// Music and one-shots through the manager, each heard at its volume; the same tone is half as loud at half
// the volume.
TEST_F(AudioHearingTest, MusicAndOneShotsAreHeardAtTheirVolumes) {
    ASSERT_TRUE(device);
    const size_t start = disk.Frames();
    AudioManager& m = Manager();
    m.PlayBgMusic("Music/tone");
    PlayOut();
    m.StopBgMusic();
    PlayOut(0);
    m.SetBgAudioVolume(0.5f);
    m.PlayBgMusic("Music/tone"); // forgotten by the stop, so it plays again
    PlayOut();
    m.StopBgMusic();
    PlayOut(0);
    m.PlayOneShot("Music/tone", 1.0f);
    PlayOut();
    m.PlayOneShot("Music/tone", 0.5f);
    PlayOut();
    m.SetShotAudioVolume(0.5f);
    Click(SoundButton());
    PlayOut();

    const auto bursts = DiskAudio::Bursts(disk.Samples(), start);
    ASSERT_EQ(bursts.size(), 5u);
    const double full = bursts[2].rms; // the one-shot at full volume and scale
    EXPECT_GT(full, 1000.0);
    const struct {
        const char* what;
        double expected;
    } heard[] = {{"music at 1 (looping, stopped)", -1},
                 {"music at 0.5", -1},
                 {"one-shot at 1", 1.0},
                 {"one-shot at scale 0.5", 0.5},
                 {"button click on effects at 0.5", 0.5}};
    EXPECT_NEAR(bursts[1].rms / bursts[0].rms, 0.5, 0.03) << "music at half the volume";
    EXPECT_GT(bursts[0].end - bursts[0].begin, kToneFrames) << "the music loops until it is stopped";
    for (size_t i = 2; i < 5; ++i)
        EXPECT_NEAR(bursts[i].rms / full, heard[i].expected, 0.05 * heard[i].expected) << heard[i].what;
}

TEST_F(AudioHearingTest, SwitchedOffAndPausedSourcesAreSilent) {
    ASSERT_TRUE(device);
    AudioManager& m = Manager();
    m.isOpenSoundEffect = false;
    m.isOpenBgMusic = false;
    const size_t start = disk.Frames();
    m.PlaySoundEffect("Music/tone");
    m.PlayBgMusic("Music/tone");
    PlayOut();
    EXPECT_TRUE(DiskAudio::Bursts(disk.Samples(), start).empty()) << "switched off";

    m.SoundPow(true);
    m.PlayBgMusic("Music/tone");
    PlayOut(0);
    m.SoundPow(false); // pauses the looping music
    const size_t paused = disk.Frames() + kSlackFrames;
    PlayOut();
    EXPECT_TRUE(DiskAudio::Bursts(disk.Samples(), paused).empty()) << "paused";
    m.SoundPow(true);
    PlayOut();
    EXPECT_FALSE(DiskAudio::Bursts(disk.Samples(), paused).empty()) << "playing again";
}

} // namespace
} // namespace lumbera::test
