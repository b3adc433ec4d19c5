#pragma once

#include "engine/scene/Asset.h"

#include <string>

namespace lumbera {

// A sound file kept encoded (WAV, Ogg Vorbis or MP3) until the audio backend decodes it.
class AudioClip : public Asset {
    LUMBERA_TYPE(AudioClip, Asset)
public:
    AudioClip(Engine& engine, std::string name, std::string fileName, std::string bytes)
        : Asset(engine, std::move(name)), fileName_(std::move(fileName)), bytes_(std::move(bytes)) {}

    // The file name it came from (its extension says the format).
    const std::string& FileName() const { return fileName_; }
    const std::string& Bytes() const { return bytes_; }
    // "wav", "ogg", "mp3" from the file name, lower case; empty when unknown.
    std::string Format() const;

private:
    std::string fileName_;
    std::string bytes_;
};

} // namespace lumbera
