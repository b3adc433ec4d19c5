#pragma once

#include "core/Singletion.h"
#include "net/GroupDelegate.h"
#include "net/PacketInfo.h"
#include "net/WebClientGroup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumbera {

class Engine;

// The scripts' door to the network: one connection group per socket type, made on first mention, with
// address pools, connect, close, send and the connection state, plus two callbacks for connect results and
// connection loss. The root steps it once per frame and shuts it down at quit.
class TCPClientMgr : public Singletion<TCPClientMgr> {
public:
    using DelegateSocketError = GroupDelegate;
    using DelegateSocketConnect = GroupDelegate;

    explicit TCPClientMgr(Engine& engine);
    ~TCPClientMgr();
    TCPClientMgr(const TCPClientMgr&) = delete;
    TCPClientMgr& operator=(const TCPClientMgr&) = delete;

    using Singletion<TCPClientMgr>::Instance;

    DelegateSocketError OnSocketHasError;
    DelegateSocketConnect OnSocketConnectResult;

    void ClearIpPool();
    void ClearIpPool(int32_t socketType);
    void AddIpToPool(int32_t socketType, std::string ip, std::string port);
    void ConnectSocket(int32_t socketType, int32_t wNum);
    void CloseSocket(int32_t SocketType);
    void SendPacket(int32_t cmdID, int32_t SocketType, const std::vector<int32_t>& protoIDs);
    void SendPacket(int32_t cmdID, std::vector<uint8_t> packet, int32_t SocketType,
                    const std::vector<int32_t>& protoIDs);
    void SendPacket(const PacketInfo& packet, int32_t SocketType, const std::vector<int32_t>& protos);
    void Update();
    void StartHeatBeat(int32_t socketType);
    bool SocketConnected(int32_t socketType) const;
    void OnDestroy();

    // The group of that type, or null; creates nothing.
    WebClientGroup* FindGroup(int32_t socketType) const;
    std::shared_ptr<WebClientGroup> GroupOf(int32_t socketType) const;
    size_t GroupCount() const { return m_clients.size(); }

    static constexpr float kLoadingTimeOut = 10.0f;

private:
    WebClientGroup& NewScoketGroup(int32_t socketType);
    void OnConnectResult(WebClientGroup& group);
    void OnGroupError(WebClientGroup& group);
    void CallSocketHasError(WebClientGroup& group);

    Engine& engine_;
    std::map<int32_t, std::shared_ptr<WebClientGroup>> m_clients;
    std::vector<std::shared_ptr<WebClientGroup>> creationOrder_;
};

} // namespace lumbera
