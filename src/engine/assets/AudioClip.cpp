/*
 * Works out a clip's format from its file name alone; the bytes are not looked at.
 */
#include "engine/assets/AudioClip.h"
#include "base/CaseFold.h"


namespace lumbera {

std::string AudioClip::Format() const {
    size_t dot = fileName_.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = fileName_.substr(dot + 1);
    ext = Lower(ext);
    return ext == "wav" || ext == "ogg" || ext == "mp3" ? ext : std::string();
}

} // namespace lumbera
