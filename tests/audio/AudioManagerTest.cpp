/*
 * Checks the audio manager and its sources against an output that plays nothing and writes each
 * request down as a line of text. A test calls the manager, a source or a Lua script, then
 * compares the lines from out.Take() with the ones it expects, in order. Take also empties the
 * record, so an expectation covers only what happened since the Take before it. State that leaves
 * no line, such as volume or whether a voice is playing, is read from the recorded voices or from
 * the manager itself.
 */
#include "AudioFixture.h"
#include "RecordingAudioOutput.h"
#include "audio/UIButtonSound.h"
#include "content/ResourceMgr.h"
#include "core/GameMgr.h"
#include "engine/scene/SceneObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace lumbera::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The output outlives the engine of the fixture.
struct RecordingOutputHolder {
    RecordingAudioOutput out;
};

// The order of the bases matters: the holder is built first and destroyed last, so `out` exists
// when AudioFixture receives it and is still there while the fixture is torn down.
class AudioManagerTest : public RecordingOutputHolder, public AudioFixture {
protected:
    AudioManagerTest() : AudioFixture(out) {
        // The second argument is the content of the clip's file, which the recording output takes
        // as the sound's name. This is why the button clip shows up as "click" in the lines, and
        // why "bad" stands for a file that does not decode.
        ClipBundle("Music/bgm", "bgm");
        ClipBundle("Music/other", "other");
        ClipBundle("Music/sfx_ui_button_in", "click");
        ClipBundle("Sounds/bad", "bad");
    }
    AudioSource& Music() { return *Manager().m_bgMusicSource.Get(); }
    // The lines of the log that contain `text`.
    size_t LinesWith(const std::string& text) {
        // Counts log entries, not occurrences: an entry that holds the text twice still adds one.
        size_t n = 0;
        for (const LogEntry& e : log.Entries())
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(AudioManagerTest, InstanceMakesTheManagerAndItsTwoSourcesOnceAndAgainAfterADestroy) {
    AudioManager* m = AudioManager::Instance(engine);
    EXPECT_EQ(AudioManager::Instance(engine), m);
    SceneObject& root = m->GetSceneObject();
    EXPECT_EQ(root.Name(), "AudioManager");
    EXPECT_EQ(root.Parent(), nullptr);
    ASSERT_EQ(root.ChildCount(), 1u);
    SceneObject* oneShot = root.Child(0);
    EXPECT_EQ(oneShot->Name(), "OneShot");
    EXPECT_EQ(&m->m_bgMusicSource.Get()->GetSceneObject(), &root);
    EXPECT_EQ(&m->m_shotMusicSource.Get()->GetSceneObject(), oneShot);
    EXPECT_TRUE(m->isOpenSoundEffect);
    EXPECT_TRUE(m->isOpenBgMusic);
    EXPECT_FALSE(m->prevBgMusic);
    EXPECT_FLOAT_EQ(m->GetBgAudioVolume(), 1.0f);

    // Instance is asked again only after a step has followed the destroy. The new manager is told
    // by its state and name, not by its address, because a new object may be given the address of
    // the old one.
    engine.Destroy(&root);
    engine.Step(0.02);
    AudioManager* again = AudioManager::Instance(engine);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsDestroyed());
    EXPECT_EQ(again->GetSceneObject().Name(), "AudioManager");
}

TEST_F(AudioManagerTest, MusicOfTheCurrentPathGoesOnAndAnotherReplacesIt) {
    Manager().PlayBgMusic("Music/bgm");
    EXPECT_THAT(out.Take(), ElementsAre("play bgm loop on music"));
    EXPECT_EQ(Manager().prevBgMusic, "bgm");
    // Asking for the current music does nothing, whether it is named by path or handed over as the
    // clip the source already holds.
    Manager().PlayBgMusic("Music/bgm");
    Manager().PlayBgMusic(Music().Clip());
    EXPECT_THAT(out.Take(), IsEmpty()) << "the music is not restarted";
    Manager().PlayBgMusic("Music/other");
    EXPECT_THAT(out.Take(), ElementsAre("stop on music", "play other loop on music"));
    EXPECT_EQ(Manager().prevBgMusic, "other");
    EXPECT_TRUE(Music().Loop());
}

TEST_F(AudioManagerTest, WithTheEffectsSwitchOffOnlyPlaySoundEffectIsSilent) {
    Manager().isOpenSoundEffect = false;
    Manager().PlaySoundEffect("Music/bgm");
    EXPECT_THAT(out.Take(), IsEmpty());
    EXPECT_EQ(out.decodes, 0) << "not even loaded";
    Manager().PlayOneShot("Music/bgm", 0.5f);
    SceneObject* button = SoundButton();
    Click(button);
    EXPECT_THAT(out.Take(), ElementsAre("one-shot bgm x0.5 at 1 on effects", "one-shot click x1 at 1 on effects"));

    Manager().isOpenSoundEffect = true;
    Manager().SetShotAudioVolume(0.25f);
    Manager().PlaySoundEffect("Music/other");
    Manager().PlaySoundEffect("Music/bgm");
    EXPECT_THAT(out.Take(), ElementsAre("play other once on effects", "play bgm once on effects"))
        << "each replaces the effect before";
    // Play in the recorder builds the voice anew but carries its volume over, so the 0.25 set
    // before the two effects must still be there after them.
    EXPECT_FLOAT_EQ(out.Only(false).volume, 0.25f);
}

TEST_F(AudioManagerTest, TheDefaultButtonSoundIsTheClickAssetOfItsBundleAtFullScale) {
    SceneObject* button = SoundButton();
    EXPECT_EQ(button->GetComponent<UIButtonSound>()->soundName, "Music/sfx_ui_button_in");
    // Scale and volume are recorded apart: "x1 at 0.5" is a full-scale click on a source at half
    // volume. A volume folded into the scale would read "x0.5 at 1" instead.
    Manager().SetShotAudioVolume(0.5f);
    Click(button);
    Click(button);
    EXPECT_THAT(out.Take(), ElementsAre("one-shot click x1 at 0.5 on effects", "one-shot click x1 at 0.5 on effects"));
    EXPECT_EQ(out.decodes, 1);
    // The cache is keyed by the whole path, while the clip itself is named by the last part of it.
    // The second click finds the entry, hence two lines but a single decode.
    ASSERT_TRUE(Manager().m_cacheAudio.contains("Music/sfx_ui_button_in"));
    EXPECT_EQ(Manager().m_cacheAudio.at("Music/sfx_ui_button_in").Get()->Name(), "sfx_ui_button_in");
}

TEST_F(AudioManagerTest, SoundPowPausesTheMusicAndPlaysItAgainLooping) {
    Manager().PlayBgMusic("Music/bgm");
    out.Take();
    Manager().SoundPow(false);
    EXPECT_FALSE(Manager().isOpenSoundEffect);
    EXPECT_FALSE(Manager().isOpenBgMusic);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_THAT(out.Take(), ElementsAre("pause on music"));
    // Looping is switched off while the music is paused, so the Loop() check below can only hold
    // if SoundPow(true) turns it on again.
    Music().SetLoop(false);
    Manager().SoundPow(true);
    EXPECT_TRUE(Manager().isOpenSoundEffect && Manager().isOpenBgMusic);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_TRUE(Music().Loop());
    EXPECT_THAT(out.Take(), ElementsAre("resume on music")) << "on from where it paused";
    Manager().SoundPow(true);
    EXPECT_THAT(out.Take(), IsEmpty()) << "playing already";
}

TEST_F(AudioManagerTest, StoppingPausedMusicKeepsItsClipButForgetsTheName) {
    Manager().PlayBgMusic("Music/bgm");
    Manager().PauseBgMusic();
    out.Take();
    Manager().StopBgMusic();
    EXPECT_THAT(out.Take(), IsEmpty()) << "not playing, so not stopped";
    ASSERT_NE(Music().Clip(), nullptr);
    EXPECT_FALSE(Manager().prevBgMusic);
    // The clip is still on the source, but with the name forgotten this counts as a new request
    // and the music starts.
    Manager().PlayBgMusic("Music/bgm");
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Manager().prevBgMusic, "bgm");

    // Playing music stops and loses its clip.
    Manager().StopBgMusic();
    EXPECT_EQ(Music().Clip(), nullptr);
    EXPECT_FALSE(Music().IsPlaying());
    out.Take();
    Manager().ReSumeBgMusic();
    Manager().PauseBgMusic();
    EXPECT_THAT(out.Take(), IsEmpty()) << "no clip to resume or pause";
}

TEST_F(AudioManagerTest, MusicAskedForWhileSwitchedOffIsOnlyRemembered) {
    // Loaded past the manager, so that the clip overload can be tried while the switch is off.
    AudioClip* bgm = ResourceMgr::Instance(engine).LoadAsset<AudioClip>("Music/bgm", "bgm");
    ASSERT_NE(bgm, nullptr);
    Manager().isOpenBgMusic = false;
    Manager().PlayBgMusic("Music/other");
    EXPECT_FALSE(Manager().prevBgMusic) << "a path is not even loaded";
    // Unlike the path before it, a clip already in hand leaves its name behind, though the source
    // is not given the clip.
    Manager().PlayBgMusic(bgm);
    EXPECT_EQ(Manager().prevBgMusic, "bgm");
    EXPECT_EQ(Music().Clip(), nullptr);
    Manager().SoundPow(true);
    // The remembered name makes "bgm" the current music, so this request starts nothing even with
    // the switch on. SoundPow had no clip to resume either, so the record is empty for the whole
    // test.
    Manager().PlayBgMusic("Music/bgm");
    EXPECT_THAT(out.Take(), IsEmpty());
    EXPECT_FALSE(Music().IsPlaying());
}

TEST_F(AudioManagerTest, MissingAndUndecodableClipsAreToldOnceAndPlayNothing) {
    Manager().PlayOneShot("Sounds/missing", 1.0f);
    Manager().PlayOneShot("Sounds/missing", 1.0f);
    EXPECT_EQ(LinesWith("AudioManager: no audio clip 'missing' in bundle 'Sounds/missing'"), 1u);
    // Presence and value are checked apart: an entry that holds null means the load was tried and
    // failed, which differs from no entry at all.
    ASSERT_TRUE(Manager().m_cacheAudio.contains("Sounds/missing"));
    EXPECT_EQ(Manager().m_cacheAudio.at("Sounds/missing").Get(), nullptr) << "cached as absent";
    // Not loaded again: the resource manager would warn for a second load of a missing bundle only once anyway,
    // so the cache shows in that nothing else is asked for.
    Manager().PlaySoundEffect("Music/none");
    // The three requests for "none" come through two different methods and still log one line, so
    // effects and music share the remembered failure.
    Manager().PlaySoundEffect("Music/none");
    Manager().PlayBgMusic("Music/none");
    EXPECT_EQ(LinesWith("AudioManager: no audio clip 'none' in bundle 'Music/none'"), 1u);
    EXPECT_FALSE(Manager().prevBgMusic);

    // This bundle loads, and the failure comes later, when the output refuses the bytes. The
    // refusal is remembered too: two requests give one decode and one log line. The missing clips
    // above never got as far as a decode.
    Manager().PlayOneShot("Sounds/bad", 1.0f);
    Manager().PlaySoundEffect("Sounds/bad");
    EXPECT_EQ(LinesWith("Cannot play audio clip 'bad' (bad.wav): not a sound file"), 1u);
    EXPECT_EQ(out.decodes, 1);
    EXPECT_THAT(out.Take(), ElementsAre("stop on effects")) << "an effect that cannot play ends the one before";
}

TEST_F(AudioManagerTest, SourcesPlayOnlyActiveAndStopWhenDisabled) {
    Manager().PlayBgMusic("Music/bgm");
    out.Take();
    Music().SetEnabled(false);
    EXPECT_THAT(out.Take(), ElementsAre("stop on music"));
    Music().Play();
    Manager().PlayOneShot("Music/bgm", 1.0f);
    EXPECT_THAT(out.Take(), ElementsAre("one-shot bgm x1 at 1 on effects")) << "the disabled source stays silent";
    // Only a one-shot has gone to this source, which the recorder does not count as playing, yet
    // going inactive still sends the stop.
    Manager().m_shotMusicSource.Get()->GetSceneObject().SetActive(false);
    EXPECT_THAT(out.Take(), ElementsAre("stop on effects")) << "going inactive stops it";
    Manager().PlayOneShot("Music/bgm", 1.0f);
    Manager().PlaySoundEffect("Music/bgm");
    EXPECT_THAT(out.Take(), IsEmpty()) << "the inactive effects source stays silent";
}

TEST_F(AudioManagerTest, SourceStateFollowsTheOutput) {
    AudioSource& music = Music();
    // The clip goes straight to the source because the manager plays its music looping, and Finish
    // ends only a voice that does not loop.
    music.SetClip(ResourceMgr::Instance(engine).LoadAsset<AudioClip>("Music/bgm", "bgm"));
    music.SetLoop(false);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    out.Finish(out.OnlyId(true));
    EXPECT_FALSE(music.IsPlaying()) << "a clip played once ends";
    // Compare with music stopped while it plays, which loses its clip.
    Manager().StopBgMusic();
    EXPECT_NE(music.Clip(), nullptr) << "music that ended is not stopped";

    struct Case {
        float volume;
        bool mute;
        float heard;
    };
    // `heard` is the volume that reaches the output: 2 is cut to 1, -1 is raised to 0, and mute
    // gives 0 whatever the volume. Comparisons with NaN are false, so a plain range check can let
    // it through; here it must arrive as 0.
    for (const Case& c : std::vector<Case>{{0.5f, false, 0.5f},
                                           {2.0f, false, 1.0f},
                                           {-1.0f, false, 0.0f},
                                           {0.75f, true, 0.0f},
                                           {std::nanf(""), false, 0.0f}}) {
        music.SetMute(c.mute);
        music.SetVolume(c.volume);
        EXPECT_FLOAT_EQ(out.Only(true).volume, c.heard) << c.volume << (c.mute ? " muted" : "");
    }
    music.SetMute(false);
    music.SetVolume(0.75f);
    // Set on the source and read through the manager, so the manager must not keep a volume of its
    // own that could differ.
    EXPECT_FLOAT_EQ(Manager().GetBgAudioVolume(), 0.75f);
    EXPECT_FLOAT_EQ(out.Only(true).volume, 0.75f);
}

TEST_F(AudioManagerTest, PlayAfterPauseGoesOnWithTheSameClipAndRestartsAnother) {
    AudioSource& fx = *Manager().m_shotMusicSource.Get();
    auto& resources = ResourceMgr::Instance(engine);
    fx.SetClip(resources.LoadAsset<AudioClip>("Music/bgm", "bgm"));
    fx.Play();
    fx.Pause();
    fx.Play();
    fx.Pause();
    // Changing the clip while paused is what turns the next Play from a resume into a fresh start.
    // No stop is recorded in between.
    fx.SetClip(resources.LoadAsset<AudioClip>("Music/other", "other"));
    fx.Play();
    EXPECT_THAT(out.Take(), ElementsAre("play bgm once on effects", "pause on effects", "resume on effects",
                                        "pause on effects", "play other once on effects"));
}

TEST_F(AudioManagerTest, ScriptsDriveTheManagerAndReadItsSources) {
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    Frame(); // starts the script host
    // Results are left in Lua globals, which Global reads back as text once the chunk has ended;
    // `m` and `button` are local and gone by then.
    Lua(R"(
        local m = AudioManager.Instance
        same = m == AudioManager.Instance
        m:PlayBgMusic("Music/bgm")
        prev = m.prevBgMusic
        clipName = m.m_bgMusicSource.clip.name
        playing = m.m_bgMusicSource.isPlaying
        m:SetBgAudioVolume(0.25)
        volume = m:GetBgAudioVolume()
        m.isOpenSoundEffect = false
        effectsOn = m.isOpenSoundEffect
        m:PlaySoundEffect("Music/other")
        m:PlayOneShot("Music/sfx_ui_button_in", 0.5)
        m:PlayOneShot(m.m_bgMusicSource.clip, 1)
        m:SoundPow(false)
        afterPow = m.m_bgMusicSource.isPlaying
        m:StopBgMusic()
        prevAfterStop = m.prevBgMusic
        local button = SceneObject.New("Button")
        button:AddComponent("UIButtonSound")
        soundName = button:GetComponent("UIButtonSound").soundName
    )");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_EQ(Global("prev"), "bgm");
    EXPECT_EQ(Global("clipName"), "bgm");
    EXPECT_EQ(Global("playing"), "true");
    // 0.25 has an exact binary form, so it comes back from float as the same short text; a value
    // such as 0.1 might not.
    EXPECT_EQ(Global("volume"), "0.25");
    EXPECT_EQ(Global("effectsOn"), "false");
    EXPECT_EQ(Global("afterPow"), "false");
    // The forgotten name reaches the script as nil, and a global set to nil reads as absent.
    EXPECT_EQ(Global("prevAfterStop"), std::nullopt);
    EXPECT_EQ(Global("soundName"), "Music/sfx_ui_button_in");
    // PlaySoundEffect leaves no line because its switch is off, and neither does StopBgMusic,
    // since the music is paused by then. The one-shots stay "at 1" because only the music volume
    // was changed.
    EXPECT_THAT(out.Take(), ElementsAre("play bgm loop on music", "one-shot click x0.5 at 1 on effects",
                                        "one-shot bgm x1 at 1 on effects", "pause on music"));
}

} // namespace
} // namespace lumbera::test
