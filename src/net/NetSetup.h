#pragma once

namespace lumbera {

class Engine;

// Wires the network into the root's frame pump: the socket manager is stepped every frame and shut down at
// quit (after the scripts' state has closed). Its address pools start with the configured servers.
void SetUpNetwork(Engine& engine);

} // namespace lumbera
