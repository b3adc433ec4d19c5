#pragma once

namespace lumbera {

class Engine;

// Wires the content services into an engine whose AppPaths are wired: the built-in resources at the
// package's Resources/ folder, and the application root's preloader (queued pairs load through
// ResourceMgr.LoadUObjectAsync into its object cache).
void SetUpContent(Engine& engine);

} // namespace lumbera
