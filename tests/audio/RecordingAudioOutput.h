#pragma once

#include "platform_if/AudioOutput.h"

#include <map>
#include <string>
#include <vector>

namespace lumbera::test {

// An audio output that plays nothing and writes down what it was asked, one line per call that sounds or
// silences ("play bgm loop on music", "one-shot click x0.5 at 1 on effects", "pause music"). A sound is named by
// its file bytes; the bytes "bad" do not decode. Sounds played once sound until Finish.
class RecordingAudioOutput : public IAudioOutput {
public:
    struct Voice {
        bool music = false;
        float volume = 1.0f;
        std::string main;
        bool loop = false;
        bool playing = false;
        bool paused = false;
    };

    bool DeviceOpen() const override { return true; }
    SoundDecodeResult Decode(std::span<const char> bytes, SoundUse) override {
        ++decodes;
        std::string name(bytes.begin(), bytes.end());
        if (name == "bad") return {0, "not a sound file"};
        sounds[++lastSound] = name;
        return {lastSound, {}};
    }
    void Release(SoundId sound) override { sounds.erase(sound); }
    VoiceId OpenVoice(bool music) override {
        voices[++lastVoice].music = music;
        return lastVoice;
    }
    void CloseVoice(VoiceId voice) override { voices.erase(voice); }
    void Play(VoiceId voice, SoundId sound, bool loop) override {
        Voice& v = voices.at(voice);
        v = Voice{v.music, v.volume, sounds.at(sound), loop, true, false};
        Note("play " + v.main + (loop ? " loop" : " once"), voice);
    }
    void PlayOneShot(VoiceId voice, SoundId sound, float volumeScale) override {
        Note("one-shot " + sounds.at(sound) + " x" + Number(volumeScale) + " at " + Number(voices.at(voice).volume),
             voice);
    }
    void Pause(VoiceId voice) override {
        voices.at(voice).paused = true;
        Note("pause", voice);
    }
    void Resume(VoiceId voice) override {
        voices.at(voice).paused = false;
        Note("resume", voice);
    }
    void Stop(VoiceId voice) override {
        Voice& v = voices.at(voice);
        v.playing = v.paused = false;
        Note("stop", voice);
    }
    void SetVolume(VoiceId voice, float volume) override { voices.at(voice).volume = volume; }
    bool IsPlaying(VoiceId voice) const override {
        auto it = voices.find(voice);
        return it != voices.end() && it->second.playing && !it->second.paused;
    }

    // A sound played once reaches its end.
    void Finish(VoiceId voice) {
        Voice& v = voices.at(voice);
        if (!v.loop) v.playing = false;
    }
    // The one voice of that kind (the manager has one of each).
    Voice& Only(bool music) {
        for (auto& [id, v] : voices)
            if (v.music == music) return v;
        throw std::logic_error("no such voice");
    }
    VoiceId OnlyId(bool music) const {
        for (const auto& [id, v] : voices)
            if (v.music == music) return id;
        return 0;
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::map<SoundId, std::string> sounds;
    std::map<VoiceId, Voice> voices;
    std::vector<std::string> events;
    int decodes = 0;

private:
    void Note(const std::string& what, VoiceId voice) {
        events.push_back(what + " on " + (voices.at(voice).music ? "music" : "effects"));
    }
    static std::string Number(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    SoundId lastSound = 0;
    VoiceId lastVoice = 0;
};

} // namespace lumbera::test
