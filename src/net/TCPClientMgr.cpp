/*
 * Keeps one connection group per socket type and passes requests down to the groups and their
 * events back up. Connecting and the pool calls that name a socket type make a missing group on
 * demand; sending, closing and the heartbeat only look one up and do nothing without it. Connect
 * results and errors come back through callbacks into the two replaceable handlers,
 * OnSocketConnectResult and OnSocketHasError. Update steps the groups in the order they were made.
 */
#include "net/TCPClientMgr.h"

#include "core/NetLoadingHook.h"
#include "engine/scene/Engine.h"

namespace lumbera {

TCPClientMgr::TCPClientMgr(Engine& engine) : engine_(engine) {}

TCPClientMgr::~TCPClientMgr() {
    OnSocketHasError = {};
    OnSocketConnectResult = {};
    // The groups go with their connections; nobody is told.
    for (const auto& group : creationOrder_) {
        // The callback holds this manager's address, so it must not outlast the manager.
        group->SetCbOnSocketError({});
        group->CloseAll();
    }
}

WebClientGroup& TCPClientMgr::NewScoketGroup(int32_t socketType) {
    auto it = m_clients.find(socketType);
    if (it != m_clients.end()) return *it->second;
    auto group = std::make_shared<WebClientGroup>(engine_, socketType);
    group->SetCbOnSocketError([this](WebClientGroup& g) { OnGroupError(g); });
    m_clients.emplace(socketType, group);
    // Both containers need the group: lookups go through m_clients, while stepping and closing
    // walk creationOrder_.
    creationOrder_.push_back(group);
    return *group;
}

WebClientGroup* TCPClientMgr::FindGroup(int32_t socketType) const { return GroupOf(socketType).get(); }

std::shared_ptr<WebClientGroup> TCPClientMgr::GroupOf(int32_t socketType) const {
    auto it = m_clients.find(socketType);
    return it == m_clients.end() ? nullptr : it->second;
}

void TCPClientMgr::ClearIpPool() {
    for (const auto& group : creationOrder_) group->ClearIpPool();
}

// Unlike the overload without a socket type, this makes the group when it is missing.
void TCPClientMgr::ClearIpPool(int32_t socketType) { NewScoketGroup(socketType).ClearIpPool(); }

void TCPClientMgr::AddIpToPool(int32_t socketType, std::string ip, std::string port) {
    NewScoketGroup(socketType).AddIPToPool(std::move(ip), std::move(port));
}

void TCPClientMgr::ConnectSocket(int32_t socketType, int32_t wNum) {
    engine_.GetLog().Info("开始链接Socket " + std::to_string(socketType) + "," + std::to_string(wNum));
    WebClientGroup& group = NewScoketGroup(socketType);
    // Set first, so that the group already has the new count when connecting begins.
    group.SetAliveCount(wNum);
    // A callback of its own per request, so each request is answered.
    group.BeginConnect([this](WebClientGroup& g) { OnConnectResult(g); });
}

void TCPClientMgr::CloseSocket(int32_t SocketType) {
    if (WebClientGroup* group = FindGroup(SocketType)) group->CloseAll();
}

void TCPClientMgr::OnConnectResult(WebClientGroup& group) {
    engine_.GetLog().Info("Socket " + std::to_string(group.socketType()) +
                          " connect:" + (group.isConnect() ? "True" : "False"));
    if (OnSocketConnectResult) {
        // The copy keeps the function alive if the handler replaces OnSocketConnectResult while it
        // runs.
        const DelegateSocketConnect cb = OnSocketConnectResult;
        cb(group);
    }
}

void TCPClientMgr::OnGroupError(WebClientGroup& group) {
    engine_.GetLog().Error("Socket " + std::to_string(group.socketType()) + " call error function.");
    CallSocketHasError(group);
}

void TCPClientMgr::CallSocketHasError(WebClientGroup& group) {
    // A copy: the callee may replace the handler.
    if (OnSocketHasError) {
        const DelegateSocketError cb = OnSocketHasError;
        cb(group);
    }
}

void TCPClientMgr::SendPacket(int32_t cmdID, int32_t SocketType, const std::vector<int32_t>& protoIDs) {
    SendPacket(PacketInfo(cmdID, 0, std::nullopt, SocketType), SocketType, protoIDs);
}

void TCPClientMgr::SendPacket(int32_t cmdID, std::vector<uint8_t> packet, int32_t SocketType,
                              const std::vector<int32_t>& protoIDs) {
    SendPacket(PacketInfo(cmdID, 0, std::move(packet), SocketType), SocketType, protoIDs);
}

void TCPClientMgr::SendPacket(const PacketInfo& packet, int32_t SocketType, const std::vector<int32_t>& protos) {
    // The SocketType argument picks the group; packet.SocketType is not consulted here. Holding a
    // share keeps the group alive through the handler and hook calls below.
    const std::shared_ptr<WebClientGroup> group = GroupOf(SocketType);
    if (!group) return;
    // The packet is dropped, not queued, and the error handler is told directly, without the log
    // line that OnGroupError writes.
    if (!group->isConnect()) return CallSocketHasError(*group);
    // The loading hook runs before the send, and only for callers that pass protocol ids.
    if (!protos.empty())
        if (const NetLoadingHook* loading = engine_.GetServices().Find<NetLoadingHook>(); loading && loading->start)
            loading->start(kLoadingTimeOut, protos);
    group->SendPacket(packet);
}

void TCPClientMgr::Update() {
    // A copy: a callback may make a group for a new socket type; that one is stepped from the next round.
    const std::vector<std::shared_ptr<WebClientGroup>> groups = creationOrder_;
    for (const auto& group : groups) group->Update();
}

void TCPClientMgr::StartHeatBeat(int32_t socketType) {
    if (WebClientGroup* group = FindGroup(socketType)) group->StartHeatBeat();
}

bool TCPClientMgr::SocketConnected(int32_t socketType) const {
    const WebClientGroup* group = FindGroup(socketType);
    return group && group->isConnect();
}

void TCPClientMgr::OnDestroy() {
    // Cleared before closing, so that shutting down does not reach the handlers. The groups stay
    // registered: a later ConnectSocket would reuse them, but the handlers would have to be set
    // again.
    OnSocketHasError = {};
    OnSocketConnectResult = {};
    // Iterating a copy keeps the loop valid even if creationOrder_ changes while a group closes.
    const std::vector<std::shared_ptr<WebClientGroup>> groups = creationOrder_;
    for (const auto& group : groups) group->CloseAll();
}

} // namespace lumbera
