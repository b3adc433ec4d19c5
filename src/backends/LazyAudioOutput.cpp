#include "backends/LazyAudioOutput.h"

#include "backends/SdlMixerAudio.h"

namespace lumbera {

IAudioOutput& LazyAudioOutput::Out() const {
    if (!out_) {
        std::string note;
        out_ = OpenAudioOutput(note);
        if (!note.empty() && onNote_) onNote_(note);
    }
    return *out_;
}

} // namespace lumbera
