#pragma once

#include "platform/JavaBridge.h"

#include <optional>
#include <string>

namespace lumbera {

class Engine;

// A class handle of the Java bridge, by the class's dotted name.
struct JavaClassHandle {
    std::string name;
};

// The bridge's handles on the host activity, made on first use and kept for the engine's life
// (engine.Singleton<AndroidClass>()).
class AndroidClass {
public:
    explicit AndroidClass(Engine& engine) : engine_(engine) {}

    // The current activity: the object every host call targets. Throws MissingServiceError when the engine is
    // wired to no host activity.
    static JavaBridge& HostJavaObject(Engine& engine);
    // The activity's class, com.vantoq.lumbera.activity.MainActivity.
    static const JavaClassHandle& HostJavaClass(Engine& engine);

private:
    Engine& engine_;
    std::optional<JavaBridge> object_;
    std::optional<JavaClassHandle> class_;
};

} // namespace lumbera
