#pragma once

#include "net/IPInfo.h"
#include "net/PacketInfo.h"
#include "net/WebClientUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class Engine;

// One logical server connection of one socket type: a pool of addresses and up to m_aliveCount units
// connected in parallel, each on its own address. It answers each connect request once, watches the connect
// time-out on the scaled frame time, replaces lost units while one is still connected, sends each packet on
// every connected unit and hands every received packet to the dispatcher. Kept in shared_ptrs by its owners.
class WebClientGroup : public std::enable_shared_from_this<WebClientGroup> {
public:
    using IPInfo = lumbera::IPInfo;
    enum class SocketGroupStatus : int32_t { WaitForAwake = 0, StartConnect = 1, NormalUse = 2, TimeOut = 3 };
    using GroupCallback = std::function<void(WebClientGroup&)>;

    WebClientGroup(Engine& engine, int32_t socketType);
    ~WebClientGroup();
    WebClientGroup(const WebClientGroup&) = delete;
    WebClientGroup& operator=(const WebClientGroup&) = delete;

    int32_t socketType() const { return m_socketType; }
    SocketGroupStatus status() const { return m_status; }
    // At least one connected unit, and every connected unit open.
    bool isConnect() const;

    // A new group of that type whose pool holds copies of this pool's addresses; nothing else is copied.
    std::shared_ptr<WebClientGroup> Clone(int32_t socketType) const;
    void AddIPToPool(std::string ip, std::string port);
    void ClearIpPool() { m_IPPool.clear(); }
    void SetAliveCount(int32_t count) { m_aliveCount = count; }
    void SetCbOnSocketError(GroupCallback onSocketError) { m_cbOnSocketError = std::move(onSocketError); }
    // Answers at once when connected; otherwise waits (with every other caller) for the running request.
    // Throws std::invalid_argument when an address of the pool has a port that is not a number.
    void BeginConnect(GroupCallback onSocketResult);
    void StartHeatBeat() { m_NeedHeatBeat = true; }
    void SendPacket(const PacketInfo& packet);
    void Update();
    void CloseAll();

    // Inspection, for the owner's diagnostics and tests.
    const std::vector<std::shared_ptr<IPInfo>>& IpPool() const { return m_IPPool; }
    const std::vector<std::shared_ptr<WebClientUnit>>& ConnectedUnits() const { return m_socketConnected; }
    const std::vector<std::shared_ptr<WebClientUnit>>& ConnectingUnits() const { return m_socketConnecting; }
    int32_t IpIndexNow() const { return m_IpIndexNow; }
    int32_t AliveCount() const { return m_aliveCount; }
    bool NeedHeatBeat() const { return m_NeedHeatBeat; }
    float ConnectTime() const { return m_connectTime; }
    bool ConnectTimerRunning() const { return m_checkConnectTimeOut; }
    size_t WaitingCallbacks() const { return m_cbOnConnectResult.size(); }

    static constexpr float kMaxTimeOut = 5.0f;

private:
    void CheckConnectCount();
    int32_t GetNextIp();
    void IncreaseIPIndex();
    void OnSocketConnectResult(WebClientUnit& unit);
    void OnSocketError(WebClientUnit& unit);
    void OnReceivePacket(const PacketInfo& packet);
    void ConnectTimeOut();
    void CallConnectResult();
    void DetachUnit(WebClientUnit& unit);

    Engine& engine_;
    int32_t m_socketType;
    SocketGroupStatus m_status = SocketGroupStatus::WaitForAwake;
    std::vector<std::shared_ptr<IPInfo>> m_IPPool;
    int32_t m_IpIndexNow = 0;
    std::vector<std::shared_ptr<WebClientUnit>> m_socketConnected;
    std::vector<std::shared_ptr<WebClientUnit>> m_socketConnecting;
    int32_t m_aliveCount = 1;
    std::vector<GroupCallback> m_cbOnConnectResult;
    GroupCallback m_cbOnSocketError;
    bool m_checkConnectTimeOut = false;
    float m_maxTimeOut = kMaxTimeOut;
    float m_connectTime = 0;
    bool m_NeedHeatBeat = false;
    // The unit whose connect is being started; a failure it reports before its start returns is not
    // followed by another unit-count check, and its entry stays held until the check ends, so one bad
    // address is tried at most once per check.
    WebClientUnit* m_starting = nullptr;
    std::vector<std::shared_ptr<IPInfo>> m_failedWhileStarting;
};

} // namespace lumbera
