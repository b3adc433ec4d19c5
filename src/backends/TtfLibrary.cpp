/*
 * Pairs each successful TTF_Init with one TTF_Quit: a hold is made only after a start that worked.
 */
#include "backends/TtfLibrary.h"

#include <SDL_ttf.h>

namespace lumbera {

std::shared_ptr<TtfLibrary> TtfLibrary::Acquire(std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf did not start: ") + TTF_GetError();
        return nullptr;
    }
    return std::make_shared<TtfLibrary>(Key{});
}

TtfLibrary::~TtfLibrary() { TTF_Quit(); }

} // namespace lumbera
