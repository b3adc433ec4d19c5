#pragma once

#include "net/NetPacket.h"
#include "net/PacketCallback.h"
#include "net/PacketInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lumbera {

// Where every received packet ends up: the shell-side callbacks of its command id run first, then the
// script receive function gets (command id, socket type, payload). It also keeps, per socket type, a
// two-way table between command ids and record classes. One per engine (engine.Singleton).
class NetPacketCenter {
public:
    static constexpr int32_t CMD_MULT = 10000;

    using PostReceiveBytes = std::function<void(int32_t cmdID, int32_t socketID, const std::vector<uint8_t>& bytes)>;
    // The callbacks of one command id, in the order they were added; never changed in place, so a dispatch
    // keeps the list it began with while callbacks register or unregister.
    using CallbackList = std::shared_ptr<const std::vector<PacketCallback>>;

    void RegistLuaReceiveFunc(PostReceiveBytes luaFunc) { m_postReceiveBytes = std::move(luaFunc); }

    template <class T> void AddReflect(int32_t CmdId, int32_t socketType) {
        AddReflect(CmdId, socketType, T::StaticClass());
    }
    void AddReflect(int32_t CmdId, int32_t socketType, const PacketClass& cls);
    // Throws std::out_of_range when the socket type has tables but msgID is not registered there.
    void RemoveReflect(int32_t msgID, int32_t socketType);
    // SubCmdId is not used.
    const PacketClass* GetPacketType(int32_t CmdId, int32_t SubCmdId, int32_t socketType) const;
    // On success sets CmdID and returns true; subCmdId is never changed.
    bool GetPacketID(const NetPacket& packet, int32_t& CmdID, int32_t& subCmdId, int32_t socketType) const;
    bool GetPacketID(const PacketClass& cls, int32_t& CmdID, int32_t& subCmdId, int32_t socketType) const;

    // The class of that name in the socket type's reverse table, for callers that know classes by name.
    const PacketClass* FindPacketClass(std::string_view name, int32_t socketType) const;

    void RegisterRequest(int32_t CmdID, PacketCallback callBack);
    void UnRegisterRequest(int32_t CmdID, const PacketCallback& callBack);
    // The entry's callbacks; null when the id has no entry or its entry holds none.
    CallbackList GetPacketRegister(int32_t CmdID) const;
    // Whether the id has an entry, even one left empty by removals.
    bool HasRequestEntry(int32_t CmdID) const;

    // Callbacks first, then the script function. An exception from either leaves here, skipping the rest.
    void MessageDispatch(const PacketInfo* data);
    void MessageDispatch(const PacketInfo& data) { MessageDispatch(&data); }

private:
    std::map<int32_t, CallbackList> RegisterRequestList;
    std::map<int32_t, std::map<int32_t, const PacketClass*>> m_CmdID2Type;
    std::map<int32_t, std::map<const PacketClass*, int32_t>> m_CmdType2ID;
    PostReceiveBytes m_postReceiveBytes;
};

} // namespace lumbera
