#pragma once

#include "core/IPConfig.h"

namespace lumbera {

class Engine;
class TCPClientMgr;

// Loads the default servers into the socket manager's address pools (IPConfig.InitIPConfig): every existing
// pool is emptied, then one entry each for Login (0), Bank (3), Horn (2) and Task (4), in that order.
struct IPConfigPools {
    static void InitIPConfig(TCPClientMgr& mgr, const IPConfig& servers);
    // With the servers of the engine's configuration, into the engine's socket manager.
    static void InitIPConfig(Engine& engine);
};

} // namespace lumbera
