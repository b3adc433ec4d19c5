#pragma once

#include "engine/scene/Engine.h"

namespace lumbera {

// Base of the plain managers: one instance per running engine, made on first use (with the engine when T
// takes one) and kept until the engine goes.
template <class T> class Singletion {
public:
    static T& Instance() { return Instance(Engine::Running()); }
    static T& Instance(Engine& engine) { return engine.Singleton<T>(); }
};

} // namespace lumbera
