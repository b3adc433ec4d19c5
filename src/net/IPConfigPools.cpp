/*
 * Resets the socket manager's address pools to the configured servers, one entry per socket type;
 * the engine form looks up manager and configuration and passes them on.
 */
#include "net/IPConfigPools.h"

#include "core/AppConfig.h"
#include "engine/scene/Engine.h"
#include "net/TCPClientMgr.h"
#include "net/enSocketType.h"

namespace lumbera {

void IPConfigPools::InitIPConfig(TCPClientMgr& mgr, const IPConfig& servers) {
    // Emptying first keeps a repeated call from adding the same servers twice.
    mgr.ClearIpPool();
    mgr.AddIpToPool(SocketType_Login, servers.loginIP, servers.loginPort);
    mgr.AddIpToPool(SocketType_Bank, servers.bankIP, servers.bankPort);
    mgr.AddIpToPool(SocketType_Horn, servers.hornIP, servers.hornPort);
    mgr.AddIpToPool(SocketType_Task, servers.taskIP, servers.taskPort);
}

void IPConfigPools::InitIPConfig(Engine& engine) {
    InitIPConfig(TCPClientMgr::Instance(engine), engine.GetServices().Get<AppConfig>().servers);
}

} // namespace lumbera
