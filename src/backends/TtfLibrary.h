#pragma once

#include <memory>
#include <string>

namespace lumbera {

// One hold on SDL_ttf (and the FreeType library under it). SDL_ttf counts its own initialisations, so every
// holder starts it and gives it back; the font engine and each face it opens share one hold, so a face
// that outlives its engine still has a live library to close into.
class TtfLibrary {
public:
    class Key {
        friend class TtfLibrary;
        Key() = default;
    };
    explicit TtfLibrary(Key) {}

    // Null with the reason in error when SDL_ttf does not start.
    static std::shared_ptr<TtfLibrary> Acquire(std::string& error);
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
};

} // namespace lumbera
