#include "net/NetSetup.h"

#include "core/NetworkPump.h"
#include "engine/scene/Engine.h"
#include "net/TCPClientMgr.h"

namespace lumbera {

void SetUpNetwork(Engine& engine) {
    engine.GetServices().Set(NetworkPump{
        [&engine] { TCPClientMgr::Instance(engine).Update(); },
        [&engine] {
            // A manager never made has no connection to close.
            if (TCPClientMgr* mgr = engine.FindSingleton<TCPClientMgr>()) mgr->OnDestroy();
        },
    });
}

} // namespace lumbera
