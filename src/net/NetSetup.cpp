#include "net/NetSetup.h"

#include "core/AppConfig.h"
#include "core/NetworkPump.h"
#include "engine/scene/Engine.h"
#include "net/IPConfigPools.h"
#include "net/TCPClientMgr.h"

namespace lumbera {

void SetUpNetwork(Engine& engine) {
    // The configured servers are the pools' starting point; scripts may refill them.
    if (engine.GetServices().Find<AppConfig>()) IPConfigPools::InitIPConfig(engine);
    engine.GetServices().Set(NetworkPump{
        [&engine] { TCPClientMgr::Instance(engine).Update(); },
        [&engine] {
            // A manager never made has no connection to close.
            if (TCPClientMgr* mgr = engine.FindSingleton<TCPClientMgr>()) mgr->OnDestroy();
        },
    });
}

} // namespace lumbera
