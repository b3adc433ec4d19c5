/*
 * Makes both handles lazily inside the engine's single AndroidClass.
 */
#include "platform/AndroidClass.h"

#include "engine/scene/Engine.h"

namespace lumbera {

JavaBridge& AndroidClass::HostJavaObject(Engine& engine) {
    AndroidClass& self = engine.Singleton<AndroidClass>();
    // If no host is wired, Get throws before emplace runs, so object_ stays empty and a later call
    // tries again.
    if (!self.object_) self.object_.emplace(self.engine_.GetServices().host.Get());
    return *self.object_;
}

const JavaClassHandle& AndroidClass::HostJavaClass(Engine& engine) {
    AndroidClass& self = engine.Singleton<AndroidClass>();
    if (!self.class_) self.class_ = JavaClassHandle{std::string(kHostActivityClass)};
    return *self.class_;
}

} // namespace lumbera
