/*
 * Plays effects and music through SDL_mixer on behalf of numbered voices. Decode stores a sound
 * under an id, and Play or PlayOneShot starts it for a voice: effects on an idle mixer channel,
 * music on the mixer's single stream. channels_ records who started each channel and musicOwner_
 * who started the music. A channel's record stays after its sound ends, so the other methods go
 * through Owns, which also asks the mixer whether the channel is still active. Unknown voice or
 * sound ids are ignored.
 */
#include "backends/SdlMixerAudio.h"

#include "backends/NullAudioOutput.h"
#include "backends/SdlSubsystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace lumbera {

// One decoded sound: an effect ends up with only chunk set, while music keeps bytes, source and
// music together, since the stream reads through source into bytes. The bytes go last, after the
// destructor body has freed their users.
struct SdlMixerAudio::Sound {
    std::string bytes; // music streams from them while it plays
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    SDL_RWops* source = nullptr; // what the music reads from; closed after the music is freed
    ~Sound() {
        if (chunk) Mix_FreeChunk(chunk);
        if (music) Mix_FreeMusic(music);
        if (source) SDL_RWclose(source);
    }
};

namespace {

constexpr int kFirstChannels = 16;

// Maps 0 to 1 onto the mixer's 0 to 128, so 0.5 gives 64. NaN is caught first because clamping
// would let it through to the rounding.
int MixerVolume(float volume) {
    if (std::isnan(volume)) return 0;
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

// Each failure undoes the steps that had succeeded before it, so a failed Open leaves no audio
// subsystem held.
std::unique_ptr<SdlMixerAudio> SdlMixerAudio::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio does not start (") + SDL_GetError() + ")";
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3); // a decoder that is missing shows when a file of it decodes
    // The format is fixed (no changes allowed), so what the mixer makes is what the device gets.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
        error = std::string("the device does not open (") + SDL_GetError() + ")";
        Mix_Quit();
        QuitSdlSubsystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer marks a paused channel with the tick count of the pause, so a pause at tick 0 (the first
    // millisecond after SDL started) would not pause anything.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    auto audio = std::make_unique<SdlMixerAudio>(OpenedTag{});
    // channels_ has one entry per mixer channel, at the same index; its size follows what the
    // mixer really allocated.
    audio->channels_.resize(size_t(Mix_AllocateChannels(kFirstChannels)));
    return audio;
}

SdlMixerAudio::SdlMixerAudio(OpenedTag) {}

// The order matters: playback stops, the sounds are freed while the mixer is still open, then the
// device closes, and the SDL subsystem goes last.
SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    sounds_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    QuitSdlSubsystem(SDL_INIT_AUDIO);
}

SoundDecodeResult SdlMixerAudio::Decode(std::span<const char> bytes, SoundUse use) {
    // The reader points into this object's bytes, so the Sound must stay at one address; moving
    // the unique_ptr into the map moves only the pointer.
    auto sound = std::make_unique<Sound>();
    sound->bytes.assign(bytes.begin(), bytes.end());
    // The reader is closed here, not by the mixer: the mixer leaves it open on some of its failure paths.
    sound->source = SDL_RWFromConstMem(sound->bytes.data(), int(sound->bytes.size()));
    if (!sound->source) return {0, std::string("cannot read the bytes: ") + SDL_GetError()};
    if (use == SoundUse::Effect) {
        sound->chunk = Mix_LoadWAV_RW(sound->source, 0);
        SDL_RWclose(sound->source);
        sound->source = nullptr;
        sound->bytes.clear(); // decoded whole
        sound->bytes.shrink_to_fit();
        if (!sound->chunk) return {0, std::string("does not decode: ") + Mix_GetError()};
    } else {
        // The source stays open because music is read from it during playback. If loading fails,
        // the Sound's destructor closes it.
        sound->music = Mix_LoadMUS_RW(sound->source, 0);
        if (!sound->music) return {0, std::string("does not decode: ") + Mix_GetError()};
    }
    // Ids start at 1, which leaves 0 to mean failure.
    SoundId id = ++lastSound_;
    sounds_.emplace(id, std::move(sound));
    return {id, {}};
}

void SdlMixerAudio::Release(SoundId id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    // Freeing halts the channels and the music that play it.
    sounds_.erase(it);
}

VoiceId SdlMixerAudio::OpenVoice(bool music) {
    VoiceId id = ++lastVoice_;
    voices_.emplace(id, Voice{music, 1.0f, -1});
    return id;
}

void SdlMixerAudio::CloseVoice(VoiceId voice) {
    // Has to come before the erase, as Stop does nothing for a voice it cannot find.
    Stop(voice);
    voices_.erase(voice);
}

// The record alone is not enough, since the sound may have ended. Mix_Playing also counts a paused
// channel as playing, so a paused voice keeps its channels and Resume can find them.
bool SdlMixerAudio::Owns(int channel, VoiceId voice) const {
    return channel >= 0 && size_t(channel) < channels_.size() && channels_[size_t(channel)].voice == voice &&
           Mix_Playing(channel);
}

template <class F> void SdlMixerAudio::ForEachChannelOf(VoiceId voice, F&& fn) const {
    for (size_t c = 0; c < channels_.size(); ++c)
        if (Owns(int(c), voice)) fn(int(c));
}

// Voice volume times the sound's own scale: 0.5 x 0.5 gives 0.25, or 32 for the mixer. A scale
// above 1 can lift a quiet voice, but the product is capped at full volume.
void SdlMixerAudio::ApplyVolume(int channel) const {
    const ChannelUse& use = channels_[size_t(channel)];
    auto it = voices_.find(use.voice);
    float volume = it == voices_.end() ? 0.0f : it->second.volume * use.scale;
    Mix_Volume(channel, MixerVolume(volume));
}

int SdlMixerAudio::StartChannel(Sound& sound, int loops, VoiceId voice, bool main, float scale) {
    if (!sound.chunk) return -1;
    // The volume goes on before the start, so no sample mixes at the channel's old volume.
    int channel = -1;
    for (size_t c = 0; c < channels_.size(); ++c)
        if (!Mix_Playing(int(c))) {
            channel = int(c);
            break;
        }
    // All channels are busy, so their number is doubled, say from 16 to 32, and the first new one,
    // 16, is used. If the mixer grants no more, the sound is not played.
    if (channel < 0) {
        const size_t before = channels_.size();
        channels_.resize(size_t(Mix_AllocateChannels(int(before * 2))));
        if (channels_.size() <= before) return -1;
        channel = int(before);
    }
    // Written before ApplyVolume, which reads the voice and scale from it. If the start then
    // fails, the record does no harm because Owns finds the channel idle.
    channels_[size_t(channel)] = ChannelUse{voice, main, scale};
    ApplyVolume(channel);
    return Mix_PlayChannel(channel, sound.chunk, loops);
}

void SdlMixerAudio::Play(VoiceId voice, SoundId id, bool loop) {
    auto v = voices_.find(voice);
    auto s = sounds_.find(id);
    if (v == voices_.end() || s == sounds_.end()) return;
    Voice& target = v->second;
    if (target.music) {
        if (!s->second->music) return;
        // Starting music replaces whatever the stream was playing. Ownership moves only when the
        // start succeeds, and from then on the former owner's calls leave the stream alone.
        Mix_VolumeMusic(MixerVolume(target.volume));
        // Loops: -1 repeats for ever, 1 plays once.
        if (Mix_PlayMusic(s->second->music, loop ? -1 : 1) == 0) musicOwner_ = voice;
        return;
    }
    // The main flag matters: the old main sound may have ended and its channel been reused by a
    // one-shot of this same voice, which must not be cut off.
    if (Owns(target.mainChannel, voice) && channels_[size_t(target.mainChannel)].main)
        Mix_HaltChannel(target.mainChannel);
    target.mainChannel = StartChannel(*s->second, loop ? -1 : 0, voice, true, 1.0f);
}

void SdlMixerAudio::PlayOneShot(VoiceId voice, SoundId id, float volumeScale) {
    auto s = sounds_.find(id);
    if (!voices_.contains(voice) || s == sounds_.end()) return;
    // Negative and NaN scales become silence; there is no upper limit here because the final
    // product is clamped later.
    StartChannel(*s->second, 0, voice, false, std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f));
}

void SdlMixerAudio::Pause(VoiceId voice) {
    auto v = voices_.find(voice);
    if (v == voices_.end()) return;
    if (v->second.music && musicOwner_ == voice) Mix_PauseMusic();
    ForEachChannelOf(voice, [](int c) { Mix_Pause(c); });
}

void SdlMixerAudio::Resume(VoiceId voice) {
    auto v = voices_.find(voice);
    if (v == voices_.end()) return;
    if (v->second.music && musicOwner_ == voice) Mix_ResumeMusic();
    ForEachChannelOf(voice, [](int c) { Mix_Resume(c); });
}

// Ends everything the voice has started, one-shots included, and gives up the music stream if the
// voice owns it.
void SdlMixerAudio::Stop(VoiceId voice) {
    auto v = voices_.find(voice);
    if (v == voices_.end()) return;
    if (v->second.music && musicOwner_ == voice) {
        Mix_HaltMusic();
        musicOwner_ = 0;
    }
    ForEachChannelOf(voice, [](int c) { Mix_HaltChannel(c); });
    v->second.mainChannel = -1;
}

void SdlMixerAudio::SetVolume(VoiceId voice, float volume) {
    auto v = voices_.find(voice);
    if (v == voices_.end()) return;
    // Stored even when nothing is playing, so the next sound of this voice starts at it.
    v->second.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (v->second.music && musicOwner_ == voice) Mix_VolumeMusic(MixerVolume(v->second.volume));
    ForEachChannelOf(voice, [this](int c) { ApplyVolume(c); });
}

// Tells only about the voice's music or main sound: one-shots do not count, and a paused sound is
// reported as not playing.
bool SdlMixerAudio::IsPlaying(VoiceId voice) const {
    auto v = voices_.find(voice);
    if (v == voices_.end()) return false;
    if (v->second.music) return musicOwner_ == voice && Mix_PlayingMusic() && !Mix_PausedMusic();
    const int c = v->second.mainChannel;
    return Owns(c, voice) && channels_[size_t(c)].main && !Mix_Paused(c);
}

// The result is never null, so callers need no separate path for a machine without sound; note is
// written only on the silent path.
std::unique_ptr<IAudioOutput> OpenAudioOutput(std::string& note) {
    std::string why;
    if (auto audio = SdlMixerAudio::Open(why)) return audio;
    note = "no audio device: " + why + "; running silently";
    return std::make_unique<NullAudioOutput>();
}

} // namespace lumbera
