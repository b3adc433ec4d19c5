/*
 * Plays generated tones through the SDL mixer output and judges them by the samples written, which
 * the disk helper hands back as bursts of sound with their loudness. The fixture sets up that
 * helper before it opens the output; a test then decodes a tone, plays it on a voice, waits for
 * enough frames and measures. Waiting is counted in written frames, since playing goes on beside
 * the test. The last two tests name an audio driver that does not exist and check that a silent
 * output takes over with a single note.
 */
#include "backends/SdlMixerAudio.h"
#include "backends/LazyAudioOutput.h"
#include "backends/NullAudioOutput.h"
#include "support/DiskAudio.h"
#include "support/ToneWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumbera::test {
namespace {

// Kept short because the loudness test waits for one whole tone per case.
constexpr double kToneSeconds = 0.1;
constexpr size_t kToneFrames = size_t(kToneSeconds * SdlMixerAudio::kFrequency);
// What the device may hold back between a start and its first mixed frame, and some silence after.
constexpr size_t kSlackFrames = 3 * 1024;

class SdlMixerAudioTest : public ::testing::Test {
protected:
    // A constructor cannot use ASSERT, so a failed opening is only recorded here, and the tests
    // check audio themselves before using it.
    SdlMixerAudioTest() {
        std::string error;
        audio = SdlMixerAudio::Open(error);
        EXPECT_TRUE(audio) << error;
    }

    // Reports a failed decode but still returns the id, which is 0 for a refused sound.
    SoundId Decode(SoundUse use) {
        std::string wav = ToneWav(kToneSeconds);
        SoundDecodeResult r = audio->Decode(wav, use);
        EXPECT_TRUE(r.Ok()) << r.error;
        return r.sound;
    }
    // Lets one tone play out and be written, with silence after it.
    void PlayOut() { ASSERT_TRUE(disk.WaitForMoreFrames(kToneFrames + kSlackFrames)); }

    // Members are built in the order of declaration and destroyed in reverse, so this one also
    // outlives the output.
    DiskAudio disk; // before the output opens
    std::unique_ptr<SdlMixerAudio> audio;
};

// Each way of playing the same tone is heard once, louder or softer than a voice at full volume by its volume
// (and a one-shot's scale).
TEST_F(SdlMixerAudioTest, VolumesAndScalesGiveTheLoudnessHeard) {
    ASSERT_TRUE(audio);
    const SoundId effect = Decode(SoundUse::Effect);
    const SoundId music = Decode(SoundUse::Music);
    struct Case {
        const char* what;
        bool musicVoice;
        float volume;
        std::function<void(IAudioOutput&, VoiceId)> play;
        double expected; // relative to the reference
    };
    // Plays the sound once as the voice's main sound; the other helper plays it as a one-shot with
    // its own scale.
    auto main = [](SoundId s) { return [s](IAudioOutput& a, VoiceId v) { a.Play(v, s, false); }; };
    auto oneShot = [](SoundId s, float scale) {
        return [s, scale](IAudioOutput& a, VoiceId v) { a.PlayOneShot(v, s, scale); };
    };
    // The first case must stay first: the loudness of the others is divided by its own. A
    // one-shot's scale multiplies the voice's volume, so 0.5 on 0.5 gives 0.25.
    const std::vector<Case> cases = {
        {"reference: effect at 1", false, 1.0f, main(effect), 1.0},
        {"effect at 0.5", false, 0.5f, main(effect), 0.5},
        {"music at 1", true, 1.0f, main(music), 1.0},
        {"music at 0.5", true, 0.5f, main(music), 0.5},
        {"one-shot at scale 0.5", false, 1.0f, oneShot(effect, 0.5f), 0.5},
        {"one-shot at scale 0.5 on a voice at 0.5", false, 0.5f, oneShot(effect, 0.5f), 0.25},
        {"one-shot on a music voice", true, 1.0f, oneShot(effect, 1.0f), 1.0},
    };
    // Anything written before this frame is left out of the bursts.
    const size_t start = disk.Frames();
    for (const Case& c : cases) {
        VoiceId voice = audio->OpenVoice(c.musicVoice);
        audio->SetVolume(voice, c.volume);
        c.play(*audio, voice);
        // The silence waited for here separates this tone from the next; without it two cases
        // would run together into one burst.
        PlayOut();
        audio->CloseVoice(voice);
    }
    const auto bursts = DiskAudio::Bursts(disk.Samples(), start);
    // Burst i is matched to case i below, so the counts must agree before indexing.
    ASSERT_EQ(bursts.size(), cases.size());
    EXPECT_GT(bursts[0].rms, 1000.0) << "the reference is heard";
    // The tolerance is 5 percent of the expected value: 0.05 for a ratio of 1, but 0.0125 for
    // 0.25.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(bursts[i].rms / bursts[0].rms, cases[i].expected, 0.05 * cases[i].expected) << cases[i].what;
}

TEST_F(SdlMixerAudioTest, OneShotsOverlapTheMainSoundAndAStopSilencesBoth) {
    ASSERT_TRUE(audio);
    const SoundId loop = Decode(SoundUse::Effect);
    // Another pitch, so the two add up as unrelated sounds: the overlap is sqrt(2) times as loud.
    SoundDecodeResult shot = audio->Decode(ToneWav(0.2, 1000.0), SoundUse::Effect);
    ASSERT_TRUE(shot.Ok()) << shot.error;
    const size_t start = disk.Frames();
    VoiceId voice = audio->OpenVoice(false);
    audio->Play(voice, loop, true);
    audio->PlayOneShot(voice, shot.sound, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(voice));
    // Waits past the end of the 0.2 second one-shot, so that a stretch with the loop alone is
    // written as well.
    ASSERT_TRUE(disk.WaitForMoreFrames(size_t(0.2 * SdlMixerAudio::kFrequency) + 2 * kSlackFrames));
    audio->Stop(voice);
    EXPECT_FALSE(audio->IsPlaying(voice));
    // Frames mixed before the stop may still be on their way out, so silence is demanded only from
    // one slack later. The wait of two slacks then leaves frames after that point to look at.
    const size_t stopped = disk.Frames() + kSlackFrames;
    ASSERT_TRUE(disk.WaitForMoreFrames(2 * kSlackFrames));
    const auto samples = disk.Samples();
    const auto bursts = DiskAudio::Bursts(samples, start);
    // The loop has no gaps and the one-shot lies within it, so the whole is one burst.
    ASSERT_EQ(bursts.size(), 1u);
    const size_t b = bursts[0].begin;
    const size_t shotEnd = b + size_t(0.2 * SdlMixerAudio::kFrequency);
    // The 1100 frames left out at both ends keep the window clear of the one-shot's start and end,
    // where the loop may sound alone.
    const double both = DiskAudio::Rms(samples, b + 1100, shotEnd - 1100);
    const double alone = DiskAudio::Rms(samples, shotEnd + 1100, shotEnd + 1100 + 2000);
    ASSERT_GT(alone, 1000.0) << "the loop goes on after the one-shot";
    EXPECT_NEAR(both / alone, std::sqrt(2.0), 0.1);
    EXPECT_TRUE(DiskAudio::Bursts(samples, stopped).empty()) << "nothing after the stop";
}

TEST_F(SdlMixerAudioTest, PlayingFollowsPauseResumeTheEndAndAMusicTakeover) {
    ASSERT_TRUE(audio);
    const SoundId effect = Decode(SoundUse::Effect);
    const SoundId music = Decode(SoundUse::Music);
    VoiceId a = audio->OpenVoice(false);
    // Looped, so that it cannot run out by itself while pausing and resuming are checked.
    audio->Play(a, effect, true);
    audio->Pause(a);
    EXPECT_FALSE(audio->IsPlaying(a)) << "paused";
    audio->Resume(a);
    EXPECT_TRUE(audio->IsPlaying(a)) << "resumed";
    // Replaces the loop on the same voice. If the loop went on underneath, the wait below would
    // not see the voice fall silent.
    audio->Play(a, effect, false);
    EXPECT_TRUE(audio->IsPlaying(a)) << "replaced by a once-played sound";
    EXPECT_TRUE(DiskAudio::WaitUntil([&] { return !audio->IsPlaying(a); })) << "a once-played sound ends";

    // Both voices are opened for music but share one stream, so the later Play takes it from the
    // earlier voice.
    VoiceId first = audio->OpenVoice(true);
    VoiceId second = audio->OpenVoice(true);
    audio->Play(first, music, true);
    EXPECT_TRUE(audio->IsPlaying(first));
    audio->Play(second, music, true);
    EXPECT_FALSE(audio->IsPlaying(first)) << "the music stream went to the second voice";
    EXPECT_TRUE(audio->IsPlaying(second));
    audio->Stop(first);
    EXPECT_TRUE(audio->IsPlaying(second)) << "a stop of the voice that lost the stream leaves it";
    // The voice was idle after its sound ended, so a true here could only come from this call.
    audio->Play(a, music, false);
    EXPECT_FALSE(audio->IsPlaying(a)) << "a music sound on an effect voice plays nothing";
}

TEST_F(SdlMixerAudioTest, BytesThatAreNoSoundFileAreRefusedWithWhy) {
    ASSERT_TRUE(audio);
    for (SoundUse use : {SoundUse::Effect, SoundUse::Music}) {
        // Text, nothing at all, and a WAV cut after 30 bytes, before its first sample. Both uses
        // must refuse all three.
        for (std::string bytes : {std::string("not a sound"), std::string(), ToneWav(0.1).substr(0, 30)}) {
            SoundDecodeResult r = audio->Decode(bytes, use);
            EXPECT_FALSE(r.Ok()) << bytes.size() << " bytes";
            EXPECT_EQ(r.sound, 0u);
        }
    }
    // Unknown ids are no error.
    audio->Play(99, 98, true);
    audio->PlayOneShot(99, 98, 1);
    EXPECT_FALSE(audio->IsPlaying(99));
}

TEST(AudioOutputChoiceTest, WithoutADeviceTheSilentOutputIsChosenWithOneLine) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::string note;
    std::unique_ptr<IAudioOutput> out = OpenAudioOutput(note);
    // Unset before the checks: a failed ASSERT returns at once and would leave the setting to
    // later tests in this process.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->DeviceOpen());
    EXPECT_EQ(note.find("no audio device: "), 0u) << note;
    EXPECT_NE(note.find("running silently"), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << "one line";
    // It takes everything and plays nothing.
    SoundDecodeResult sound = out->Decode(ToneWav(0.05), SoundUse::Effect);
    // Decoding still succeeds without a device, so a caller can go through the same steps; only
    // IsPlaying shows that nothing is heard.
    EXPECT_TRUE(sound.Ok());
    VoiceId voice = out->OpenVoice(false);
    out->Play(voice, sound.sound, true);
    EXPECT_FALSE(out->IsPlaying(voice));
}

// The run's output opens at its first use, and a missing device is told once however much is played.
TEST(AudioOutputChoiceTest, TheRunsOutputOpensOnFirstUseAndTellsAMissingDeviceOnce) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::vector<std::string> notes;
    {
        // Scoped so that the output is gone before the notes are counted. The callback refers to
        // notes, which therefore has to outlive it.
        LazyAudioOutput out([&notes](const std::string& note) { notes.push_back(note); });
        EXPECT_TRUE(notes.empty()) << "nothing opened yet";
        out.Release(1);
        out.CloseVoice(1);
        EXPECT_TRUE(notes.empty()) << "letting go of nothing opens nothing";
        // The first call that needs an output, so the opening fails here and the note is written;
        // the calls after it must add none.
        SoundDecodeResult sound = out.Decode(ToneWav(0.05), SoundUse::Effect);
        VoiceId voice = out.OpenVoice(false);
        out.Play(voice, sound.sound, false);
        EXPECT_FALSE(out.IsPlaying(voice));
        EXPECT_FALSE(out.DeviceOpen());
    }
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].find("no audio device: "), 0u) << notes[0];
}

} // namespace
} // namespace lumbera::test
