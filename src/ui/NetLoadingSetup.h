#pragma once

namespace lumbera {

class Engine;

// Lets the socket manager put up the network loading overlay (UINetLoading.StartLoading) when it sends a
// request that awaits replies.
void SetUpNetLoading(Engine& engine);

} // namespace lumbera
