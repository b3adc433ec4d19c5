/*
 * Keeps two separate registries and delivers received packets through one of them. The class
 * tables are split by socket type, while callback lists hang on the command id alone, so a
 * callback hears its id on whatever socket it arrives. MessageDispatch does not consult the class
 * tables: a packet is delivered whether or not its id has a class.
 */
#include "net/NetPacketCenter.h"

#include <stdexcept>
#include <string>

namespace lumbera {

// The tables hold plain pointers, so a registered class object has to outlive its entries.
void NetPacketCenter::AddReflect(int32_t CmdId, int32_t socketType, const PacketClass& cls) {
    // Both tables of a socket type come into being together.
    m_CmdID2Type[socketType][CmdId] = &cls;
    // A class has one id per socket type here, the last one added: after adding it under 5 and
    // then 7, both ids find the class but GetPacketID answers 7.
    m_CmdType2ID[socketType][&cls] = CmdId;
}

void NetPacketCenter::RemoveReflect(int32_t msgID, int32_t socketType) {
    auto forward = m_CmdID2Type.find(socketType);
    if (forward == m_CmdID2Type.end()) return;
    auto entry = forward->second.find(msgID);
    if (entry == forward->second.end())
        throw std::out_of_range("NetPacketCenter.RemoveReflect: command id " + std::to_string(msgID) +
                                " is not registered for socket type " + std::to_string(socketType));
    // Read before the erase, which invalidates the iterator.
    const PacketClass* cls = entry->second;
    forward->second.erase(entry);
    auto& reverse = m_CmdType2ID[socketType];
    // Another id may have taken the class over since; its reverse entry stays.
    if (auto it = reverse.find(cls); it != reverse.end() && it->second == msgID) reverse.erase(it);
}

const PacketClass* NetPacketCenter::GetPacketType(int32_t CmdId, int32_t, int32_t socketType) const {
    auto forward = m_CmdID2Type.find(socketType);
    if (forward == m_CmdID2Type.end()) return nullptr;
    auto it = forward->second.find(CmdId);
    return it == forward->second.end() ? nullptr : it->second;
}

bool NetPacketCenter::GetPacketID(const NetPacket& packet, int32_t& CmdID, int32_t& subCmdId,
                                  int32_t socketType) const {
    return GetPacketID(packet.Class(), CmdID, subCmdId, socketType);
}

bool NetPacketCenter::GetPacketID(const PacketClass& cls, int32_t& CmdID, int32_t&, int32_t socketType) const {
    auto reverse = m_CmdType2ID.find(socketType);
    if (reverse == m_CmdType2ID.end()) return false;
    // Matched by address: it must be the very PacketClass object that was registered, and an equal
    // copy is not found.
    auto it = reverse->second.find(&cls);
    if (it == reverse->second.end()) return false;
    CmdID = it->second;
    return true;
}

const PacketClass* NetPacketCenter::FindPacketClass(std::string_view name, int32_t socketType) const {
    auto reverse = m_CmdType2ID.find(socketType);
    if (reverse == m_CmdType2ID.end()) return nullptr;
    // The table is keyed by pointer, so a name takes a linear scan, and of several classes with
    // the same name the first in pointer order wins.
    for (const auto& [cls, id] : reverse->second)
        if (cls->name == name) return cls;
    return nullptr;
}

void NetPacketCenter::RegisterRequest(int32_t CmdID, PacketCallback callBack) {
    CallbackList& entry = RegisterRequestList[CmdID];
    // The first registration of an id finds the null list that operator[] has just made and starts
    // from an empty one. Duplicates are kept, so a callback added twice runs twice.
    auto next =
        entry ? std::make_shared<std::vector<PacketCallback>>(*entry) : std::make_shared<std::vector<PacketCallback>>();
    next->push_back(std::move(callBack));
    entry = std::move(next);
}

void NetPacketCenter::UnRegisterRequest(int32_t CmdID, const PacketCallback& callBack) {
    auto found = RegisterRequestList.find(CmdID);
    if (found == RegisterRequestList.end() || !found->second) return;
    const std::vector<PacketCallback>& list = *found->second;
    // Searches from the back and removes one match, so a callback added twice loses its later
    // registration: [a, b, a] becomes [a, b].
    for (size_t i = list.size(); i-- > 0;) {
        if (!(list[i] == callBack)) continue;
        auto next = std::make_shared<std::vector<PacketCallback>>(list);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        // The entry stays even when nothing is left in it.
        found->second = std::move(next);
        return;
    }
}

NetPacketCenter::CallbackList NetPacketCenter::GetPacketRegister(int32_t CmdID) const {
    auto found = RegisterRequestList.find(CmdID);
    if (found == RegisterRequestList.end() || !found->second || found->second->empty()) return nullptr;
    return found->second;
}

bool NetPacketCenter::HasRequestEntry(int32_t CmdID) const { return RegisterRequestList.contains(CmdID); }

void NetPacketCenter::MessageDispatch(const PacketInfo* data) {
    if (!data) return;
    const PacketInfo& packet = *data;
    // Copies of the list and the function: callbacks may change the registrations, or replace the receive
    // function, while they run.
    if (auto found = RegisterRequestList.find(packet.CmdID); found != RegisterRequestList.end()) {
        const CallbackList list = found->second;
        if (list)
            for (const PacketCallback& callback : *list) callback(packet);
    }
    if (m_postReceiveBytes) {
        const PostReceiveBytes receive = m_postReceiveBytes;
        // The script function cannot tell an absent payload from an empty one; both arrive as an
        // empty vector.
        if (packet.PacketBytes)
            receive(packet.CmdID, packet.SocketType, *packet.PacketBytes);
        else
            receive(packet.CmdID, packet.SocketType, {});
    }
}

} // namespace lumbera
