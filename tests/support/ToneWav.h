#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace lumbera::test {

// A mono 16-bit PCM WAV file of a sine tone: `seconds` long at `hz`, peak `amplitude` of full scale.
inline std::string ToneWav(double seconds, double hz = 440.0, double amplitude = 0.5, int rate = 44100) {
    const auto frames = uint32_t(seconds * rate);
    std::string out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    put(36 + frames * 2, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(uint32_t(rate), 4);
    put(uint32_t(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate);
        put(uint32_t(uint16_t(int16_t(std::lround(s * 32767.0)))), 2);
    }
    return out;
}

} // namespace lumbera::test
