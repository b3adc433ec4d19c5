/*
 * Exposes the connection classes to Lua through small free functions, each taking the script's
 * shared reference or manager handle and forwarding to the C++ object behind it. The Register
 * functions collect these into class tables, and some script names, such as BeginConnect, cover
 * two argument lists. Callbacks go the other way: the To... functions wrap a script function so
 * that the plain reference or packet given by the network code reaches the script as a shared
 * object or as separate arguments. Manager callbacks also keep the original script handler, so a
 * script can read them back.
 */
#include "net/ConnectionApi.h"

#include "core/ManagerHandle.h"
#include "engine/scene/Engine.h"
#include "net/TCPClientMgr.h"
#include "net/WebClientGroup.h"
#include "net/WebClientUnit.h"
#include "script/binding/Binding.h"

#include <lua.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

namespace {

using script::Class;

// Scripts hold units, groups and pool entries by reference: the same C++ object as its owner's.
using UnitRef = std::shared_ptr<WebClientUnit>;
using GroupRef = std::shared_ptr<WebClientGroup>;
using IPInfoRef = std::shared_ptr<IPInfo>;
using TCPClientMgrHandle = ManagerHandle<TCPClientMgr>;

using GroupHandler = script::Handler<void(GroupRef)>;
using UnitFunction = std::function<void(UnitRef)>;
using GroupFunction = std::function<void(GroupRef)>;
// A received packet as scripts get it: (command id, socket type, payload bytes).
using PacketFunction = std::function<void(int32_t, int32_t, const std::vector<uint8_t>&)>;

// Compares the pointers, not the contents: two IPInfo entries with equal ip and port are still
// different, while two references to one entry are equal. Registered as __eq because Lua by itself
// compares userdata by identity.
template <class T> bool Same(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) { return a == b; }

// Turns a script function into the unit's callback form. The unit passes a plain reference, and
// shared_from_this recovers the owning pointer from it; this needs a unit held by a shared_ptr, as
// NewUnit makes it, and throws std::bad_weak_ptr otherwise.
WebClientUnit::UnitCallback ToUnitCallback(UnitFunction fn) {
    // A lambda stored in a std::function counts as set even when the function inside it is empty,
    // so an empty fn must be returned as an empty callback here.
    if (!fn) return {};
    return [fn = std::move(fn)](WebClientUnit& u) { fn(u.shared_from_this()); };
}
// The same bridge for groups, from a script::Handler instead of a std::function; an empty handler
// again gives an empty callback.
WebClientGroup::GroupCallback ToGroupCallback(GroupHandler h) {
    if (h.Empty()) return {};
    return [h = std::move(h)](WebClientGroup& g) { h(g.shared_from_this()); };
}
// Spreads a packet over the three arguments scripts expect, so they need no script class for
// PacketInfo.
WebClientUnit::ReceiveCallback ToReceiveCallback(PacketFunction fn) {
    if (!fn) return {};
    return [fn = std::move(fn)](const PacketInfo& p) {
        // A packet without bytes reaches the script as an empty array, so the script cannot tell a
        // missing payload from one of length zero.
        fn(p.CmdID, p.SocketType, p.PacketBytes ? *p.PacketBytes : std::vector<uint8_t>{});
    };
}
// Passes the optional on unchanged: a send without bytes stays without them and is not turned into
// an empty array, unlike in the callbacks.
PacketInfo ToPacket(int32_t cmdID, std::optional<std::vector<uint8_t>> bytes, int32_t socketType) {
    return PacketInfo(cmdID, 0, std::move(bytes), socketType);
}

// IPInfo.
IPInfoRef NewIPInfo(int32_t index, std::string ip, std::string port) {
    return std::make_shared<IPInfo>(index, std::move(ip), std::move(port));
}
int32_t GetIndex(IPInfoRef& i) { return i->index; }
// Setters write to the shared entry itself, so a pool or unit that refers to the same entry sees
// the change at once.
void SetIndex(IPInfoRef& i, int32_t v) { i->index = v; }
std::string GetIp(IPInfoRef& i) { return i->ip; }
void SetIp(IPInfoRef& i, std::string v) { i->ip = std::move(v); }
std::string GetPort(IPInfoRef& i) { return i->port; }
void SetPort(IPInfoRef& i, std::string v) { i->port = std::move(v); }
bool GetUsed(IPInfoRef& i) { return i->ipUsed; }
void SetUsed(IPInfoRef& i, bool v) { i->ipUsed = v; }

// WebClientUnit.
UnitRef NewUnit(Engine& e, int32_t socketType) { return std::make_shared<WebClientUnit>(e, socketType); }
void UnitUpdate(UnitRef& u) { u->Update(); }
void UnitClearIPInfo(UnitRef& u) { u->ClearIPInfo(); }
void UnitSetSocketError(UnitRef& u, UnitFunction fn) { u->SetSocketErrorCallBack(ToUnitCallback(std::move(fn))); }
void UnitSetReceive(UnitRef& u, PacketFunction fn) { u->SetCbOnReceiveProto(ToReceiveCallback(std::move(fn))); }
// Like the receive callback, with the outcome of the send as a fourth argument.
void UnitSetSend(UnitRef& u, std::function<void(int32_t, int32_t, const std::vector<uint8_t>&, bool)> fn) {
    // An empty function clears the callback. Wrapped instead, it would throw
    // std::bad_function_call when invoked.
    if (!fn) return u->SetCbOnSendProto({});
    u->SetCbOnSendProto([fn = std::move(fn)](const PacketInfo& p, bool ok) {
        fn(p.CmdID, p.SocketType, p.PacketBytes ? *p.PacketBytes : std::vector<uint8_t>{}, ok);
    });
}
// The BeginConnect form for an address entry, whose port is text; the host form below takes the
// port as a number.
void UnitConnectEntry(UnitRef& u, IPInfoRef info, UnitFunction cb) {
    u->BeginConnect(info, ToUnitCallback(std::move(cb)));
}
void UnitConnectHost(UnitRef& u, std::string ip, int32_t port, UnitFunction cb) {
    u->BeginConnect(std::move(ip), port, ToUnitCallback(std::move(cb)));
}
void UnitSend(UnitRef& u, int32_t cmdID, std::optional<std::vector<uint8_t>> bytes) {
    // The socket type is read from the unit, so a script cannot label the packet with a different
    // one.
    u->SendPacket(ToPacket(cmdID, std::move(bytes), u->socketType()));
}
void UnitClose(UnitRef& u) { u->Close(); }
// Maps a null entry to nullopt, so that no IPInfo reference around a null pointer gets out: GetIp
// and the other accessors dereference it without a check.
std::optional<IPInfoRef> GetUnitEntry(UnitRef& u) {
    return u->socketGroupIPInfo ? std::optional<IPInfoRef>(u->socketGroupIPInfo) : std::nullopt;
}
// The reverse of GetUnitEntry: no value becomes a null pointer, which detaches the entry from the
// unit.
void SetUnitEntry(UnitRef& u, std::optional<IPInfoRef> v) { u->socketGroupIPInfo = v ? *v : nullptr; }
bool GetHeatBeat(UnitRef& u) { return u->sendHeatBeat; }
void SetHeatBeat(UnitRef& u, bool v) { u->sendHeatBeat = v; }
bool UnitConnected(UnitRef& u) { return u->isConnect(); }
int32_t UnitType(UnitRef& u) { return u->socketType(); }

void RegisterUnit(lua_State* L) {
    // isConnect and socketType are given a getter only, so scripts have no setter for them.
    Class<UnitRef>(L, "WebClientUnit")
        .Static<&NewUnit>("New")
        .Method<&UnitUpdate>("Update")
        .Method<&UnitClearIPInfo>("ClearIPInfo")
        .Method<&UnitSetSocketError>("SetSocketErrorCallBack")
        .Method<&UnitSetReceive>("SetCbOnReceiveProto")
        .Method<&UnitSetSend>("SetCbOnSendProto")
        .Method<&UnitConnectEntry, &UnitConnectHost>("BeginConnect")
        .Method<&UnitSend>("SendPacket")
        .Method<&UnitClose>("Close")
        .Property<&GetUnitEntry, &SetUnitEntry>("socketGroupIPInfo")
        .Property<&GetHeatBeat, &SetHeatBeat>("sendHeatBeat")
        .Property<&UnitConnected>("isConnect")
        .Property<&UnitType>("socketType")
        .Meta<&Same<WebClientUnit>>("__eq");
}

// WebClientGroup.
GroupRef NewGroup(Engine& e, int32_t socketType) { return std::make_shared<WebClientGroup>(e, socketType); }
GroupRef GroupClone(GroupRef& g, int32_t socketType) { return g->Clone(socketType); }
void GroupClearPool(GroupRef& g) { g->ClearIpPool(); }
void GroupAddIp(GroupRef& g, std::string ip, std::string port) { g->AddIPToPool(std::move(ip), std::move(port)); }
void GroupSetAlive(GroupRef& g, int32_t count) { g->SetAliveCount(count); }
void GroupSetSocketError(GroupRef& g, GroupHandler h) { g->SetCbOnSocketError(ToGroupCallback(std::move(h))); }
void GroupConnect(GroupRef& g, GroupHandler h) { g->BeginConnect(ToGroupCallback(std::move(h))); }
void GroupHeatBeat(GroupRef& g) { g->StartHeatBeat(); }
void GroupSend(GroupRef& g, int32_t cmdID, std::optional<std::vector<uint8_t>> bytes) {
    // Labelled with the group's own type, as UnitSend does with the unit's.
    g->SendPacket(ToPacket(cmdID, std::move(bytes), g->socketType()));
}
void GroupUpdate(GroupRef& g) { g->Update(); }
void GroupCloseAll(GroupRef& g) { g->CloseAll(); }
int32_t GroupType(GroupRef& g) { return g->socketType(); }
// Scripts receive the bare number of the status, so renumbering the C++ enum changes what they
// compare against.
int32_t GroupStatus(GroupRef& g) { return static_cast<int32_t>(g->status()); }
bool GroupConnected(GroupRef& g) { return g->isConnect(); }

void RegisterGroup(lua_State* L) {
    // Kept in a variable because IPInfo is attached to this class once both are registered.
    auto group = Class<GroupRef>(L, "WebClientGroup")
                     .Static<&NewGroup>("New")
                     .Method<&GroupClone>("Clone")
                     .Method<&GroupClearPool>("ClearIpPool")
                     .Method<&GroupAddIp>("AddIPToPool")
                     .Method<&GroupSetAlive>("SetAliveCount")
                     .Method<&GroupSetSocketError>("SetCbOnSocketError")
                     .Method<&GroupConnect>("BeginConnect")
                     .Method<&GroupHeatBeat>("StartHeatBeat")
                     .Method<&GroupSend>("SendPacket")
                     .Method<&GroupUpdate>("Update")
                     .Method<&GroupCloseAll>("CloseAll")
                     .Property<&GroupType>("socketType")
                     .Property<&GroupStatus>("status")
                     .Property<&GroupConnected>("isConnect")
                     .Meta<&Same<WebClientGroup>>("__eq");
    auto entry = Class<IPInfoRef>(L, "IPInfo")
                     .Static<&NewIPInfo>("New")
                     .Property<&GetIndex, &SetIndex>("index")
                     .Property<&GetIp, &SetIp>("ip")
                     .Property<&GetPort, &SetPort>("port")
                     .Property<&GetUsed, &SetUsed>("ipUsed")
                     .Meta<&Same<IPInfo>>("__eq");
    // The entry class is nested: WebClientGroup.IPInfo, not a global of its own.
    group.Nest("IPInfo", entry);
}

// TCPClientMgr.
TCPClientMgrHandle Instance(Engine& e) { return TCPClientMgrHandle(TCPClientMgr::Instance(e)); }
// Makes a separate manager and gives the handle its shared_ptr, whereas Instance wraps the manager
// belonging to the engine.
TCPClientMgrHandle NewManager(Engine& e) { return TCPClientMgrHandle(std::make_shared<TCPClientMgr>(e)); }
void ClearAllPools(TCPClientMgrHandle& m) { m.Get().ClearIpPool(); }
// Empties one pool; ClearAllPools is the form of the same script method without an argument.
void ClearPool(TCPClientMgrHandle& m, int32_t socketType) { m.Get().ClearIpPool(socketType); }
void AddIpToPool(TCPClientMgrHandle& m, int32_t socketType, std::string ip, std::string port) {
    m.Get().AddIpToPool(socketType, std::move(ip), std::move(port));
}
void ConnectSocket(TCPClientMgrHandle& m, int32_t socketType, int32_t wNum) { m.Get().ConnectSocket(socketType, wNum); }
void CloseSocket(TCPClientMgrHandle& m, int32_t socketType) { m.Get().CloseSocket(socketType); }
void SendWithPayload(TCPClientMgrHandle& m, int32_t cmdID, std::vector<uint8_t> packet, int32_t socketType,
                     std::vector<int32_t> protoIDs) {
    m.Get().SendPacket(cmdID, std::move(packet), socketType, protoIDs);
}
// The SendPacket form without a payload. It calls the C++ overload that has no packet parameter
// instead of passing an empty array.
void SendWithout(TCPClientMgrHandle& m, int32_t cmdID, int32_t socketType, std::vector<int32_t> protoIDs) {
    m.Get().SendPacket(cmdID, socketType, protoIDs);
}
void MgrUpdate(TCPClientMgrHandle& m) { m.Get().Update(); }
void StartHeatBeat(TCPClientMgrHandle& m, int32_t socketType) { m.Get().StartHeatBeat(socketType); }
bool SocketConnected(TCPClientMgrHandle& m, int32_t socketType) { return m.Get().SocketConnected(socketType); }
void OnDestroy(TCPClientMgrHandle& m) { m.Get().OnDestroy(); }

// Recovers the handler a script set earlier. The pointer form of any_cast gives null instead of
// throwing, so a delegate set from C++ with a plain callable, whose source is empty, reads as an
// empty handler.
GroupHandler HandlerOf(const GroupDelegate& d) {
    const GroupHandler* h = std::any_cast<GroupHandler>(&d.source);
    return h ? *h : GroupHandler();
}
// Stores the handler in two forms: wrapped in call for the network code, and as it came in source
// for HandlerOf. Without source, a script that reads the property, combines it with another
// function and assigns the result would lose the earlier callbacks.
GroupDelegate DelegateOf(GroupHandler h) {
    if (h.Empty()) return {};
    // Both arguments copy h. Their evaluation order is not fixed, so moving it into one could
    // leave the other with an emptied handler.
    return GroupDelegate(ToGroupCallback(h), h);
}
GroupHandler GetOnError(TCPClientMgrHandle& m) { return HandlerOf(m.Get().OnSocketHasError); }
// Replaces the whole delegate, including one set from C++; an empty handler clears it.
void SetOnError(TCPClientMgrHandle& m, GroupHandler h) { m.Get().OnSocketHasError = DelegateOf(std::move(h)); }
GroupHandler GetOnConnect(TCPClientMgrHandle& m) { return HandlerOf(m.Get().OnSocketConnectResult); }
void SetOnConnect(TCPClientMgrHandle& m, GroupHandler h) { m.Get().OnSocketConnectResult = DelegateOf(std::move(h)); }
bool SameManager(const TCPClientMgrHandle& a, const TCPClientMgrHandle& b) { return a == b; }

void RegisterManager(lua_State* L) {
    // Both take the group; as script types they stay apart (values of one do not combine with the other's).
    script::HandlerType<void(GroupRef)>(L, "TCPClientMgr_DelegateSocketError");
    script::HandlerType<void(GroupRef)>(L, "TCPClientMgr_DelegateSocketConnect");
    // Instance is a static property, read without a call, while New is a function that makes
    // another manager on each call.
    Class<TCPClientMgrHandle>(L, "TCPClientMgr")
        .StaticProperty<&Instance>("Instance")
        .Static<&NewManager>("New")
        .Method<&ClearAllPools, &ClearPool>("ClearIpPool")
        .Method<&AddIpToPool>("AddIpToPool")
        .Method<&ConnectSocket>("ConnectSocket")
        .Method<&CloseSocket>("CloseSocket")
        .Method<&SendWithPayload, &SendWithout>("SendPacket")
        .Method<&MgrUpdate>("Update")
        .Method<&StartHeatBeat>("StartHeatBeat")
        .Method<&SocketConnected>("SocketConnected")
        .Method<&OnDestroy>("OnDestroy")
        .Property<&GetOnError, &SetOnError>("OnSocketHasError")
        .Property<&GetOnConnect, &SetOnConnect>("OnSocketConnectResult")
        .Meta<&SameManager>("__eq");
}

} // namespace

// RegisterUnit binds functions that take IPInfo, whose class is registered only in RegisterGroup,
// so scripts should run after all three calls have returned.
void RegisterConnectionScriptApi(lua_State* L) {
    RegisterUnit(L);
    RegisterGroup(L);
    RegisterManager(L);
}

} // namespace lumbera
