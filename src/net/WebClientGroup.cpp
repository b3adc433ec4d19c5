/*
 * Keeps a set of parallel connections filled from an address pool and drives them through one
 * shared status. A connect request starts units, which wait in the connecting list until their
 * result moves them to the connected list or drops them. The first success answers the waiting
 * callers; otherwise the timer stepped by Update does. Units call back into the group from inside
 * their own steps, so lists are copied or emptied before they are walked, and the group holds a
 * reference to itself meanwhile.
 */
#include "net/WebClientGroup.h"

#include "engine/scene/Engine.h"
#include "net/NetPacketCenter.h"
#include "net/enSocketType.h"

#include <algorithm>
#include <string>

namespace lumbera {

namespace {

using UnitList = std::vector<std::shared_ptr<WebClientUnit>>;

// The unit's own shared_ptr from the list (null when it is not there), taken out of the list.
std::shared_ptr<WebClientUnit> TakeOut(UnitList& list, const WebClientUnit& unit) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& u) { return u.get() == &unit; });
    if (it == list.end()) return nullptr;
    // Moved out before the erase, so the unit outlives its slot for as long as the caller keeps
    // the result.
    std::shared_ptr<WebClientUnit> found = std::move(*it);
    list.erase(it);
    return found;
}

bool Holds(const UnitList& list, const WebClientUnit& unit) {
    return std::any_of(list.begin(), list.end(), [&](const auto& u) { return u.get() == &unit; });
}

} // namespace

WebClientGroup::WebClientGroup(Engine& engine, int32_t socketType) : engine_(engine), m_socketType(socketType) {}

WebClientGroup::~WebClientGroup() {
    // The units' callbacks capture this group, and a unit may be kept alive elsewhere, so each is
    // cut off before it is closed.
    for (UnitList* list : {&m_socketConnected, &m_socketConnecting})
        for (const auto& unit : *list) DetachUnit(*unit);
}

void WebClientGroup::DetachUnit(WebClientUnit& unit) {
    unit.ClearCallbacks();
    unit.Close();
}

bool WebClientGroup::isConnect() const {
    // The emptiness test is needed because all_of is true for an empty list.
    return !m_socketConnected.empty() && std::all_of(m_socketConnected.begin(), m_socketConnected.end(),
                                                     [](const auto& u) { return u->isConnect(); });
}

std::shared_ptr<WebClientGroup> WebClientGroup::Clone(int32_t socketType) const {
    auto copy = std::make_shared<WebClientGroup>(engine_, socketType);
    for (const auto& entry : m_IPPool) copy->AddIPToPool(entry->ip, entry->port);
    return copy;
}

void WebClientGroup::AddIPToPool(std::string ip, std::string port) {
    // The pool size before the push numbers the entries 0, 1, 2 and so on.
    m_IPPool.push_back(std::make_shared<IPInfo>(static_cast<int32_t>(m_IPPool.size()), std::move(ip), std::move(port)));
}

void WebClientGroup::BeginConnect(GroupCallback onSocketResult) {
    if (m_status == SocketGroupStatus::NormalUse) {
        if (onSocketResult) onSocketResult(*this);
        return;
    }
    if (onSocketResult) m_cbOnConnectResult.push_back(std::move(onSocketResult));
    if (m_status == SocketGroupStatus::StartConnect) return;
    // Set before units start, because a result arriving during the check is judged by this status.
    m_status = SocketGroupStatus::StartConnect;
    CheckConnectCount();
}

// Starts as many units as are missing: with an alive count of 3, one unit connected and one
// connecting, it starts one. A unit that fails at once still uses up its turn in the loop, so a
// pool of dead addresses cannot keep the check running.
void WebClientGroup::CheckConnectCount() {
    const auto keep = weak_from_this().lock();
    const int64_t live = static_cast<int64_t>(m_socketConnected.size() + m_socketConnecting.size());
    // Signed, so more live units than wanted gives a negative number and starts nothing.
    const int64_t wanted = static_cast<int64_t>(m_aliveCount) - live;
    // Ends the check whichever way it leaves: entries of units that failed at once are free again, and a
    // request without a connected unit ends by the time-out at the latest.
    struct Finish {
        WebClientGroup& g;
        ~Finish() {
            g.m_starting = nullptr;
            for (const auto& entry : g.m_failedWhileStarting) entry->ipUsed = false;
            g.m_failedWhileStarting.clear();
            if (!g.m_checkConnectTimeOut && g.m_socketConnected.empty()) {
                g.m_checkConnectTimeOut = true;
                g.m_connectTime = 0;
            }
        }
    } finish{*this};
    for (int64_t started = 0; started < wanted; ++started) {
        const int32_t index = GetNextIp();
        if (index < 0) {
            engine_.GetLog().Info("没有可用ip用于链接... " + std::to_string(m_socketType));
            break;
        }
        auto unit = std::make_shared<WebClientUnit>(engine_, m_socketType);
        unit->SetSocketErrorCallBack([this](WebClientUnit& u) { OnSocketError(u); });
        unit->SetCbOnReceiveProto([this](const PacketInfo& p) { OnReceivePacket(p); });
        m_socketConnecting.push_back(unit);
        m_starting = unit.get();
        try {
            // A port that is not a number throws here; the unit is taken out again, and Finish
            // still runs while the exception leaves.
            unit->BeginConnect(m_IPPool[static_cast<size_t>(index)],
                               [this](WebClientUnit& u) { OnSocketConnectResult(u); });
        } catch (...) {
            TakeOut(m_socketConnecting, *unit);
            unit->ClearCallbacks();
            throw;
        }
        m_starting = nullptr;
    }
}

// Looks at each entry at most once, starting at the current index, and returns -1 when all are
// held. The index stays on the entry it returns and passes it only while that entry is in use. In
// a pool of 3 with the index at 2 and entry 2 held, the search wraps round to entry 0.
int32_t WebClientGroup::GetNextIp() {
    if (m_IPPool.empty()) return -1;
    // The pool may have been refilled shorter since the index last moved.
    if (m_IpIndexNow < 0 || static_cast<size_t>(m_IpIndexNow) >= m_IPPool.size()) m_IpIndexNow = 0;
    const int32_t start = m_IpIndexNow;
    do {
        if (!m_IPPool[static_cast<size_t>(m_IpIndexNow)]->ipUsed) return m_IpIndexNow;
        IncreaseIPIndex();
    } while (m_IpIndexNow != start);
    return -1;
}

void WebClientGroup::IncreaseIPIndex() {
    ++m_IpIndexNow;
    if (static_cast<size_t>(m_IpIndexNow) >= m_IPPool.size()) m_IpIndexNow = 0;
}

void WebClientGroup::OnSocketConnectResult(WebClientUnit& unit) {
    const auto keep = weak_from_this().lock();
    // Results of units the group no longer drives are not its business.
    if (!Holds(m_socketConnecting, unit)) return;
    if (unit.isConnect()) {
        std::shared_ptr<WebClientUnit> held = TakeOut(m_socketConnecting, unit);
        unit.sendHeatBeat = m_NeedHeatBeat;
        m_socketConnected.push_back(held);
        if (m_checkConnectTimeOut) {
            m_checkConnectTimeOut = false;
            m_connectTime = 0;
        }
        // Only the first unit to connect answers the request; later ones find NormalUse and join
        // silently.
        if (m_status == SocketGroupStatus::StartConnect) {
            engine_.GetLog().Info("服务器连接成功 " + std::to_string(m_socketType));
            m_status = SocketGroupStatus::NormalUse;
            CallConnectResult();
        }
        return;
    }
    if (&unit == m_starting) {
        // Failed before its start returned: the entry stays held until the running check ends.
        if (unit.socketGroupIPInfo) m_failedWhileStarting.push_back(unit.socketGroupIPInfo);
        // Dropping the pointer without clearing ipUsed keeps the entry held after the unit is
        // destroyed, so GetNextIp skips it for the rest of the check. Finish frees it.
        unit.socketGroupIPInfo.reset();
        TakeOut(m_socketConnecting, unit);
        return;
    }
    unit.ClearIPInfo();
    // The failed unit still counts as connecting during this check.
    CheckConnectCount();
    TakeOut(m_socketConnecting, unit);
}

void WebClientGroup::OnSocketError(WebClientUnit& unit) {
    const auto keep = weak_from_this().lock();
    // Freed before the replacement check below, so the lost unit's address can be picked again.
    unit.ClearIPInfo();
    std::shared_ptr<WebClientUnit> held = TakeOut(m_socketConnected, unit);
    if (!held) return;
    if (m_socketType == SocketType_Short) {
        // No replacement and no report; once no unit is left the group is idle, so the next request connects.
        if (m_socketConnected.empty()) CloseAll();
        return;
    }
    if (!m_socketConnected.empty()) {
        // The lost unit has already left the list, so with an alive count of 2 and one unit
        // remaining, one is started.
        CheckConnectCount();
        return;
    }
    engine_.GetLog().Info("网络错误 连接数为0 需要关闭");
    // Closing comes before the report, so a callee that connects again starts from an idle group
    // and its new units are not closed here.
    CloseAll();
    if (m_cbOnSocketError) {
        GroupCallback cb = m_cbOnSocketError;
        cb(*this);
    }
}

void WebClientGroup::OnReceivePacket(const PacketInfo& packet) {
    engine_.Singleton<NetPacketCenter>().MessageDispatch(packet);
}

void WebClientGroup::Update() {
    if (m_status == SocketGroupStatus::WaitForAwake) return;
    const auto keep = weak_from_this().lock();
    // Copies: a unit's step may change either list.
    for (const UnitList* list : {&m_socketConnected, &m_socketConnecting}) {
        // The copy also keeps each unit alive until its step is over, even if the group drops it
        // meanwhile.
        const UnitList units = *list;
        for (auto it = units.rbegin(); it != units.rend(); ++it) (*it)->Update();
    }
    if (m_checkConnectTimeOut) {
        m_connectTime += static_cast<float>(engine_.GetTime().deltaTime);
        if (m_connectTime >= m_maxTimeOut) {
            m_checkConnectTimeOut = false;
            m_connectTime = 0;
            ConnectTimeOut();
        }
    }
    // The status is still TimeOut only if no callback asked to connect again; BeginConnect would
    // have moved it to StartConnect, and that new request must survive.
    if (m_status == SocketGroupStatus::TimeOut) CloseAll();
}

void WebClientGroup::ConnectTimeOut() {
    const SocketGroupStatus was = m_status;
    // Set before the callbacks run, so they can read the time-out from the status and may call
    // BeginConnect.
    m_status = SocketGroupStatus::TimeOut;
    if (was == SocketGroupStatus::NormalUse) {
        if (m_cbOnSocketError) {
            GroupCallback cb = m_cbOnSocketError;
            cb(*this);
        }
    } else if (was == SocketGroupStatus::StartConnect) {
        engine_.GetLog().Info("服务器连接超时 " + std::to_string(m_socketType));
        CallConnectResult();
    }
}

void WebClientGroup::CallConnectResult() {
    // Taken out first: a callee that asks to connect again waits for its own answer.
    std::vector<GroupCallback> waiting = std::move(m_cbOnConnectResult);
    m_cbOnConnectResult.clear();
    for (const GroupCallback& cb : waiting) cb(*this);
}

void WebClientGroup::SendPacket(const PacketInfo& packet) {
    // A packet is dropped, not queued, unless every connected unit is open.
    if (!isConnect()) return;
    const UnitList units = m_socketConnected;
    for (const auto& unit : units)
        if (unit->isConnect()) unit->SendPacket(packet);
}

void WebClientGroup::CloseAll() {
    // Both lists are emptied before any unit closes, so a result or error reported from then on
    // finds its unit in neither list and is ignored. Connect callbacks still waiting are discarded
    // without an answer; the pool, alive count and error callback stay.
    UnitList connected = std::move(m_socketConnected);
    UnitList connecting = std::move(m_socketConnecting);
    m_socketConnected.clear();
    m_socketConnecting.clear();
    for (const auto& unit : connected) unit->Close();
    for (const auto& unit : connecting) unit->Close();
    m_status = SocketGroupStatus::WaitForAwake;
    m_cbOnConnectResult.clear();
}

} // namespace lumbera
