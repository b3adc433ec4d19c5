/*
 * Runs one WebSocket client through a small state machine and reports to its owner by callback.
 * BeginConnect validates the address, creates the client and routes its events to OnEvent. The
 * connect outcome is reported from the open or error event, or straight from BeginConnect when the
 * start fails. A loss is reported either by the close event or, after an error event, by the next
 * Update; both then close the unit, which frees its pool entry.
 */
#include "net/WebClientUnit.h"

#include "engine/scene/Engine.h"
#include "net/IPv6SupportMidleware.h"
#include "net/PacketMessage.h"
#include "platform_if/WebSocketClient.h"

#include <charconv>
#include <stdexcept>

namespace lumbera {

namespace {

// Host names and IPv4 addresses; IPv6 addresses in brackets.
bool UsableHost(const std::string& host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        // The first character outside the set must be the closing bracket: in "[::1]" that is
        // index 4, the last one. This checks characters only, not whether the address is well
        // formed.
        return host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    }
    // A colon or slash is refused, so a host cannot bring its own port or path into the URI.
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") ==
           std::string::npos;
}

int32_t ParsePort(const IPInfo& info) {
    int32_t port = 0;
    const char* begin = info.port.data();
    const char* end = begin + info.port.size();
    auto [ptr, ec] = std::from_chars(begin, end, port);
    // The whole text must be consumed, so "80a" and " 80" are refused. "-5" and "70000" pass here
    // and fail the range check in BeginConnect, which ends in the callback instead of an
    // exception.
    if (info.port.empty() || ec != std::errc() || ptr != end)
        throw std::invalid_argument("Port '" + info.port + "' of server '" + info.ip +
                                    "' is not a decimal 32-bit number");
    return port;
}

} // namespace

WebClientUnit::WebClientUnit(Engine& engine, int32_t socketType) : engine_(engine), m_socketType(socketType) {}

WebClientUnit::~WebClientUnit() {
    // Cleared first, so nothing that happens while closing reaches the owner.
    ClearCallbacks();
    Close();
}

bool WebClientUnit::isConnect() const { return m_socket && m_socket->IsOpen(); }

void WebClientUnit::ClearCallbacks() {
    m_cbOnConnectResult = {};
    m_cbOnSocketError = {};
    m_cbOnReceivePacket = {};
    m_cbOnSendPacket = {};
}

std::string WebClientUnit::ServerUri(const std::string& host, int32_t port) {
    // The match may be anywhere in the host, so "game.community" counts as well.
    const bool tls = host.find(".com") != std::string::npos || host.find(".net") != std::string::npos;
    return (tls ? "wss://" : "ws://") + host + ":" + std::to_string(port);
}

void WebClientUnit::BeginConnect(const std::shared_ptr<IPInfo>& ipInfo, UnitCallback callback) {
    if (!ipInfo) throw std::invalid_argument("No server address given to connect to");
    // Parsed before anything changes, so a bad port leaves the entry free and the unit as it was.
    const int32_t port = ParsePort(*ipInfo);
    // Close frees the entry held so far, so it has to run before the new one is stored. The
    // overload called below then finds nothing open and leaves the new entry alone.
    if (isConnect()) Close();
    socketGroupIPInfo = ipInfo;
    ipInfo->ipUsed = true;
    BeginConnect(ipInfo->ip, port, std::move(callback));
}

void WebClientUnit::BeginConnect(std::string ip, int32_t port, UnitCallback callback) {
    if (isConnect()) Close();
    m_cbOnConnectResult = std::move(callback);
    try {
        std::string host;
        AddressFamily family;
        IPv6SupportMidleware::getIPType(ip, std::to_string(port), host, family, engine_.GetLog());
        if (!host.empty()) ip = host;
        // Set before the checks and the connect call, so an error event arriving early is taken as
        // a failed attempt.
        m_connectState = ConnectState::Connecting;
        if (!UsableHost(ip)) throw std::invalid_argument("host '" + ip + "' cannot be part of a URI");
        if (port < 1 || port > 65535)
            throw std::invalid_argument("port " + std::to_string(port) + " of host '" + ip +
                                        "' is not from 1 to 65535");
        const std::string uri = ServerUri(ip, port);
        // The attempt before (if any) goes silent as its client goes.
        m_socket = engine_.GetServices().webSockets.Get().CreateClient();
        // Captured only for comparison: OnOpen ignores an open event whose client is no longer the
        // current one.
        const IWebSocketClient* client = m_socket.get();
        m_socket->SetEventHandler([this, client](const WebSocketEvent& e) { OnEvent(client, e); });
        m_socket->Connect(uri);
    } catch (const std::exception& e) {
        engine_.GetLog().Error(std::string("连接服务器失败!!!") + e.what());
        // The pool entry is still held when the failure is reported; the callee or a later Close
        // frees it.
        m_socket.reset();
        m_connectState = ConnectState::ConnectFail;
        ReportConnectResult();
    }
}

void WebClientUnit::ReportConnectResult() {
    if (!m_cbOnConnectResult) return;
    // The callee may drop the owner's last reference to this unit, which would otherwise be
    // destroyed in the middle of the call.
    const auto keep = weak_from_this().lock();
    // A copy: the callee may replace the callback.
    UnitCallback cb = m_cbOnConnectResult;
    cb(*this);
}

void WebClientUnit::OnEvent(const IWebSocketClient* from, const WebSocketEvent& event) {
    const auto keep = weak_from_this().lock();
    switch (event.kind) {
    case WebSocketEvent::Kind::Open:
        OnOpen(from);
        break;
    case WebSocketEvent::Kind::Text:
        engine_.GetLog().Info("Text Message received from server: " + event.data);
        break;
    case WebSocketEvent::Kind::Binary:
        DeserializePacket(std::vector<uint8_t>(event.data.begin(), event.data.end()));
        break;
    case WebSocketEvent::Kind::Closed:
        OnClosed(event.closeCode, event.data);
        break;
    case WebSocketEvent::Kind::Error:
        OnError(event);
        break;
    }
}

void WebClientUnit::OnOpen(const IWebSocketClient* from) {
    if (from != m_socket.get()) return;
    m_connectState = ConnectState::ConnectSuccess;
    ReportConnectResult();
}

void WebClientUnit::OnClosed(uint16_t code, const std::string& reason) {
    engine_.GetLog().Info("WebSocket Closed! code" + std::to_string(code) + ", " + reason);
    // Other states stay silent: after an error event the state is ConnectError and Update makes
    // the report, so one loss is not reported twice.
    if (m_connectState != ConnectState::ConnectSuccess) return;
    if (m_cbOnSocketError) {
        UnitCallback cb = m_cbOnSocketError;
        cb(*this);
    }
    // Runs after the callback, so a callee must not restart this same unit from there: the new
    // attempt would be closed at once.
    Close();
}

void WebClientUnit::OnError(const WebSocketEvent& event) {
    std::string text = event.data;
    if (text.empty()) {
        text = "Unknown: ";
        if (event.handshakeStatus != 0)
            text += "Status Code from Server: " + std::to_string(event.handshakeStatus) + " and Message: ";
    }
    engine_.GetLog().Info("WebSocket onError: " + text);
    // An error while connecting is the connect result and is reported now; an error on an open
    // connection only marks the state for Update.
    if (m_connectState == ConnectState::Connecting) {
        m_connectState = ConnectState::ConnectFail;
        if (!m_cbOnConnectResult) return;
        ReportConnectResult();
    }
    if (m_connectState == ConnectState::ConnectSuccess) m_connectState = ConnectState::ConnectError;
}

void WebClientUnit::Update() {
    if (m_connectState != ConnectState::ConnectError) return;
    const auto keep = weak_from_this().lock();
    if (m_cbOnSocketError) {
        UnitCallback cb = m_cbOnSocketError;
        cb(*this);
    }
    Close();
}

void WebClientUnit::Close() {
    // Reset before the socket closes, so a close event raised by that call is not taken for a lost
    // connection. Code 1000 is WebSocket's normal closure.
    m_connectState = ConnectState::None;
    if (m_socket && m_socket->IsOpen()) m_socket->Close(1000, "");
    // Letting the client go also ends an attempt still connecting, and silences its events.
    m_socket.reset();
    ClearIPInfo();
}

void WebClientUnit::ClearIPInfo() {
    // The flag belongs to the shared entry. Dropping the pointer afterwards makes a second call
    // harmless to a unit that has since taken the same address.
    if (socketGroupIPInfo) socketGroupIPInfo->ipUsed = false;
    socketGroupIPInfo.reset();
}

std::vector<uint8_t> WebClientUnit::CombinePacket(const std::optional<std::vector<uint8_t>>& packetBuffer,
                                                  int32_t CmdID) {
    return PacketMessage::Encode(CmdID, packetBuffer);
}

void WebClientUnit::SendPacket(const PacketInfo& packet) {
    // Without an open client the packet is dropped and the caller gets no notice.
    if (!isConnect()) return;
    const std::vector<uint8_t> message = CombinePacket(packet.PacketBytes, packet.CmdID);
    m_socket->SendBinary(message);
}

void WebClientUnit::DeserializePacket(const std::vector<uint8_t>& bytes) {
    std::optional<PacketInfo> packet = PacketMessage::Decode(bytes, m_socketType, engine_.GetLog());
    if (!packet || !m_cbOnReceivePacket) return;
    // Copied for the call, because the callee may clear or replace the stored callback.
    ReceiveCallback cb = m_cbOnReceivePacket;
    cb(*packet);
}

} // namespace lumbera
