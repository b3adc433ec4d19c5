#include "app/DesktopHostLink.h"

#include "backends/DesktopHostActivity.h"
#include "engine/scene/Engine.h"

namespace lumbera {

DesktopHostLink::DesktopHostLink(Engine& engine, DesktopHostActivity& host) : engine_(engine), host_(host) {
    // Host messages may come from any thread; they reach the scene on the main thread. Only the method and the
    // object are ever logged: a text may be a login token.
    MainThreadQueue& queue = engine.Queue();
    Engine* target = &engine;
    host.SetMessageSink([&queue, target](HostMessage m) {
        queue.Post(
            [target, m = std::move(m)] {
                if (!target->SendMessage(m.objectName, m.method, m.text))
                    target->GetLog().Warning("Host message '" + m.method + "' for '" + m.objectName +
                                             "' found no receiver");
            },
            "host message");
    });
    host.SetClock([target] { return target->GetTime().unscaledTime; });
    // At the start of the frame, with the frame's events: a delayed answer arrives between frames as an undelayed
    // one does, the given number of frames later.
    frameSystem_ = engine.AddFrameSystem(FramePhase::Input, "host answers", [&host, target] {
        if (host.AdvanceFrame() > 0) target->DeliverQueuedEvents();
    });
}

DesktopHostLink::~DesktopHostLink() {
    engine_.RemoveFrameSystem(frameSystem_);
    host_.SetClock({});
    host_.SetMessageSink({});
}

} // namespace lumbera
