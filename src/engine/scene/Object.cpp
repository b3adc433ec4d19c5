/*
 * Enters each object in its engine's registry and takes it out again, so the engine must outlive
 * its objects.
 */
#include "engine/scene/Object.h"

#include "engine/scene/Engine.h"

namespace lumbera {

Object::Object(Engine& engine) : engine_(&engine) { id_ = engine.Registry().Register(this); }

Object::~Object() { engine_->Registry().Release(id_); }

const ObjectRegistry& Object::Registry() const { return engine_->Registry(); }

} // namespace lumbera
