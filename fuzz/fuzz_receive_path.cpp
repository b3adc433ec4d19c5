// The receive path from arbitrary bytes: they are split into messages (each after one length byte), every
// message is decoded into a packet and dispatched, while the packet callbacks register and unregister
// callbacks and replace the receive function, which may also replace itself. Checks: a decoded packet holds
// its message's command id and payload; a dispatch runs exactly the callbacks registered when it began, then
// the receive function once.
#include "engine/core/Log.h"
#include "net/NetPacketCenter.h"
#include "net/PacketMessage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using lumbera::NetPacketCenter;
using lumbera::PacketCallback;
using lumbera::PacketInfo;

constexpr size_t kActors = 4;
// Keeps a callback list from growing without end on inputs that register on every call.
constexpr size_t kMaxCallbacksPerId = 16;

struct Run;

struct Actor {
    Run* run = nullptr;
    size_t index = 0;
    void OnPacket(const PacketInfo& packet);
};

struct Run {
    NetPacketCenter center;
    std::array<Actor, kActors> actors;
    // The packet being dispatched and what has happened to it so far.
    const PacketInfo* current = nullptr;
    size_t callbacksRun = 0;
    size_t callbacksExpected = 0;
    size_t receives = 0;

    PacketCallback CallbackOf(size_t actor) { return PacketCallback::Of<&Actor::OnPacket>(actors[actor % kActors]); }

    size_t Registered(int32_t cmdId) const {
        const NetPacketCenter::CallbackList list = center.GetPacketRegister(cmdId);
        return list ? list->size() : 0;
    }

    void Register(int32_t cmdId, size_t actor) {
        if (Registered(cmdId) < kMaxCallbacksPerId) center.RegisterRequest(cmdId, CallbackOf(actor));
    }

    size_t receiveGeneration = 0;

    void SetReceive() {
        center.RegistLuaReceiveFunc([this, tag = std::to_string(++receiveGeneration)](
                                        int32_t cmdId, int32_t socketType, const std::vector<uint8_t>& bytes) {
            if (!current || cmdId != current->CmdID || socketType != current->SocketType ||
                bytes != *current->PacketBytes || callbacksRun != callbacksExpected)
                std::abort();
            // The function may replace itself while it runs; its own state (held apart from the
            // std::function, being larger than its inline room) is read after that.
            if (!bytes.empty() && bytes.back() == 0xA5) SetReceive();
            if (tag.empty()) std::abort();
            ++receives;
        });
    }
};

void Actor::OnPacket(const PacketInfo& packet) {
    if (!run->current || &packet != run->current) std::abort();
    const std::vector<uint8_t>& payload = *packet.PacketBytes;
    const size_t call = run->callbacksRun++;
    if (payload.empty()) return;
    const uint8_t choice = payload[(call + index) % payload.size()];
    const size_t other = choice >> 3;
    switch (choice & 7) {
    case 0:
        run->center.UnRegisterRequest(packet.CmdID, run->CallbackOf(index));
        break;
    case 1:
        run->Register(packet.CmdID, other);
        break;
    case 2:
        run->Register(packet.CmdID ^ 1, other);
        break;
    case 3:
        run->center.UnRegisterRequest(packet.CmdID, run->CallbackOf(other));
        break;
    case 4:
        run->SetReceive();
        break; // the function running the dispatch may be replaced mid-way
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::Log log;
    Run run;
    for (size_t i = 0; i < kActors; ++i) run.actors[i] = Actor{&run, i};
    run.Register(0, 0);
    run.Register(1, 1);
    run.SetReceive();

    const std::span<const uint8_t> bytes(data, size);
    size_t at = 0;
    for (int32_t socketType = 0; at < bytes.size(); socketType = (socketType + 1) % 3) {
        const size_t wanted = bytes[at];
        ++at;
        const size_t length = std::min(wanted, bytes.size() - at);
        const std::span<const uint8_t> message = bytes.subspan(at, length);
        at += length;

        const std::optional<PacketInfo> packet = lumbera::PacketMessage::Decode(message, socketType, log);
        if (!packet) {
            if (message.size() >= lumbera::PacketMessage::kCmdIdSize) std::abort();
            continue;
        }
        const uint32_t id =
            uint32_t(message[0]) | uint32_t(message[1]) << 8 | uint32_t(message[2]) << 16 | uint32_t(message[3]) << 24;
        if (packet->CmdID != static_cast<int32_t>(id) || packet->SocketType != socketType || !packet->PacketBytes ||
            !std::equal(packet->PacketBytes->begin(), packet->PacketBytes->end(), message.begin() + 4, message.end()) ||
            packet->PacketBytes->size() != message.size() - 4)
            std::abort();
        if (lumbera::PacketMessage::Encode(packet->CmdID, packet->PacketBytes) !=
            std::vector<uint8_t>(message.begin(), message.end()))
            std::abort();

        run.current = &*packet;
        run.callbacksRun = 0;
        run.callbacksExpected = run.Registered(packet->CmdID);
        run.receives = 0;
        run.center.MessageDispatch(*packet);
        if (run.callbacksRun != run.callbacksExpected || run.receives != 1) std::abort();
        run.current = nullptr;
    }
    return 0;
}
