#pragma once

#include "net/IPInfo.h"
#include "net/PacketInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

class Engine;
class IWebSocketClient;
struct WebSocketEvent;

// One WebSocket connection to one server address: connects (wss for hosts naming ".com" or ".net"), sends
// packets as packet messages, turns every binary message into a PacketInfo for its owner, and reports the
// connect outcome and the loss of an established connection through callbacks. Owners keep units in
// shared_ptrs: a unit keeps itself alive while it calls out.
class WebClientUnit : public std::enable_shared_from_this<WebClientUnit> {
public:
    enum class ConnectState : int32_t {
        None = 0,
        Connecting = 1,
        ConnectSuccess = 2,
        ConnectFail = 3,
        ConnectError = 4
    };

    using UnitCallback = std::function<void(WebClientUnit&)>;
    using ReceiveCallback = std::function<void(const PacketInfo&)>;
    using SendCallback = std::function<void(const PacketInfo&, bool)>;

    WebClientUnit(Engine& engine, int32_t socketType);
    ~WebClientUnit();
    WebClientUnit(const WebClientUnit&) = delete;
    WebClientUnit& operator=(const WebClientUnit&) = delete;

    std::shared_ptr<IPInfo> socketGroupIPInfo; // the pool entry this unit holds
    bool sendHeatBeat = false;                 // set by the owning group; nothing here reads it

    // A client exists and reports itself open.
    bool isConnect() const;
    int32_t socketType() const { return m_socketType; }
    ConnectState State() const { return m_connectState; }

    void SetSocketErrorCallBack(UnitCallback errorCall) { m_cbOnSocketError = std::move(errorCall); }
    void SetCbOnReceiveProto(ReceiveCallback cb) { m_cbOnReceivePacket = std::move(cb); }
    void SetCbOnSendProto(SendCallback cb) { m_cbOnSendPacket = std::move(cb); }
    // Forgets every callback, so an owner that goes away is never called again.
    void ClearCallbacks();

    // Holds the entry and connects to its host and port. Throws std::invalid_argument, before anything
    // changes, when the port text is not a decimal number.
    void BeginConnect(const std::shared_ptr<IPInfo>& ipInfo, UnitCallback callback);
    // A host that cannot be put into a URI, or a port outside 1 to 65535, fails at once: ConnectFail and the
    // callback before this returns.
    void BeginConnect(std::string ip, int32_t port, UnitCallback callback);
    void SendPacket(const PacketInfo& packet);
    // Reports, one frame late, the loss seen by an error event.
    void Update();
    void Close();
    void ClearIPInfo();

    // "ws://host:port", or "wss://host:port" when the host contains ".com" or ".net" (case-sensitive).
    static std::string ServerUri(const std::string& host, int32_t port);
    // The message for a packet: the command id (32-bit little-endian), then the payload.
    static std::vector<uint8_t> CombinePacket(const std::optional<std::vector<uint8_t>>& packetBuffer, int32_t CmdID);
    // Splits a received message and hands the packet to the receive callback; a message too short for a
    // command id is logged and dropped.
    void DeserializePacket(const std::vector<uint8_t>& bytes);

private:
    void OnEvent(const IWebSocketClient* from, const WebSocketEvent& event);
    void OnOpen(const IWebSocketClient* from);
    void OnClosed(uint16_t code, const std::string& reason);
    void OnError(const WebSocketEvent& event);
    void ReportConnectResult();

    Engine& engine_;
    int32_t m_socketType;
    ConnectState m_connectState = ConnectState::None;
    std::unique_ptr<IWebSocketClient> m_socket;
    UnitCallback m_cbOnConnectResult;
    UnitCallback m_cbOnSocketError;
    ReceiveCallback m_cbOnReceivePacket;
    SendCallback m_cbOnSendPacket; // stored only
};

} // namespace lumbera
