#pragma once

#include <SDL.h>

namespace lumbera {

// Ends one SDL subsystem, and SDL itself once no other part of the process uses it: SDL_Quit also ends what
// the subsystems started beside them (the D-Bus connection, hints), which nothing else lets go of.
inline void QuitSdlSubsystem(Uint32 subsystem) {
    SDL_QuitSubSystem(subsystem);
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

} // namespace lumbera
