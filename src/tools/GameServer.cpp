/*
 * Serves a binary packet protocol over WebSocket, plain or TLS, from a single I/O thread. Start
 * binds the listener and launches that thread; the accept loop then gives each socket a session
 * coroutine that shakes hands, reads messages one by one and passes them to OnMessage, which picks
 * a handler by command id. Answers go back through a per-session queue that writes one message at
 * a time. Connections, rooms and refusal state belong to the I/O thread, so the public controls
 * post their work to it. The counters are shared with other threads under a mutex, and each change
 * wakes whoever waits on them.
 */
#include "tools/GameServer.h"

#include "base/Quoted.h"
#include "tools/FishingProtocol.h"
#include "tools/FishingRooms.h"
#include "tools/GameServerCommands.h"

#include <utility> // the awaitable header uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <variant>

namespace lumbera {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Little-endian numbers of the packet messages.
void PutLe(std::string& out, uint64_t value, size_t bytes) {
    // Lowest byte first, so 300 in 4 bytes becomes 2c 01 00 00. Bits above the requested width are
    // cut off.
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The inverse of PutLe for 4 bytes. The caller must have checked that at least 4 bytes are there;
// anything after them is ignored.
int32_t ReadInt32(std::string_view bytes) {
    uint32_t v = 0;
    // The step through uint8_t matters where char is signed: a byte such as 0xff would otherwise
    // widen to a negative number and set the higher bytes too.
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// A packet is the 4-byte command id followed by the payload. It carries no length, because a
// WebSocket message already marks where it ends.
std::string Packet(int32_t cmd, std::string_view payload = {}) {
    std::string out;
    out.reserve(4 + payload.size());
    PutLe(out, static_cast<uint32_t>(cmd), 4);
    out.append(payload);
    return out;
}

// Client-chosen text as the log shows it: control bytes escaped, so a name cannot forge log lines.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        // Compared as unsigned, bytes from 0x80 up are not mistaken for control bytes, so UTF-8
        // text passes unchanged while a newline becomes \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string EndpointText(const tcp::endpoint& e) {
    const auto a = e.address();
    // The brackets keep an IPv6 address's own colons apart from the one before the port.
    return (a.is_v6() ? "[" + a.to_string() + "]" : a.to_string()) + ":" + std::to_string(e.port());
}

bool IsLoopback(const asio::ip::address& a) {
    // An IPv4 peer on an IPv6 socket appears as a mapped IPv6 address, which the plain IPv6
    // loopback test does not recognise, so the IPv4 address is taken out and tested instead.
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).is_loopback();
    return a.is_loopback();
}

// Close codes a server may put in a close frame.
bool IsSendableCloseCode(int32_t code) {
    // Codes 1000 and 4000 pass, while 1005, 1006 and 5000 do not.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

// One connection as the server's logic sees it; everything runs on the I/O thread.
class Session {
public:
    virtual ~Session() = default;
    // May drop the connection instead of queueing, when too many bytes already wait.
    virtual void Send(std::string message) = 0;
    // Closes the TCP connection without a closing handshake.
    virtual void Drop() = 0;
    // The closing handshake with this code, after the messages already queued.
    virtual void CloseWith(uint16_t code) = 0;

    // Spawn sets the peer's text and the loopback flag before the session's coroutine starts.
    std::string peer;
    bool loopbackPeer = false;
    bool open = false; // the opening handshake has completed
    // Set by the plain login only, and it selects who receives broadcasts. A fishing login assigns
    // a session id but leaves this false.
    bool loggedIn = false;
    // 0 until the first login of either kind; the id then stays for the life of the connection.
    int32_t sessionId = 0;
};

constexpr std::array<const char*, 4> kFishingBannerTexts{
    "Lucky catch! A dragon was netted in Dragon Deep",
    "Lucky catch! Coral Reef's lanterns pay eight times the bet",
    "Lucky catch! A whole school swims through Beginner Bay",
    "Lucky catch! The big ones pay twenty times the bet",
};

} // namespace

// The server's state and rules, independent of the stream type: it sees connections as Session
// objects, and they call back through OnMessage, Count, Log and Ended.
struct GameServer::Impl {
    Impl(GameServerOptions o, LogSink sink) : options(std::move(o)), log(std::move(sink)) {}

    // The sink runs on the I/O thread, so one that blocks holds up all connections. An empty sink
    // is allowed and discards the entries.
    void Log(LogLevel level, const std::string& text) const {
        if (log) log(LogEntry{level, text});
    }

    // The change runs with the mutex held, so it must not call Count or anything else that locks
    // it. Waiters are woken after the lock is released and can take it at once. Related counters
    // belong in one call, so that no waiter sees half of an update.
    template <class Change> void Count(Change change) {
        {
            std::lock_guard lock(mutex);
            change(counters);
        }
        changed.notify_all();
    }

    // A timed refusal needs no timer: it lapses once the clock passes the stored moment.
    bool Refusing() const { return refuseUntilTold || (refuseUntil && Clock::now() < *refuseUntil); }

    void SetRefusing(std::optional<milliseconds> duration) {
        // Each branch clears the other kind of refusal, so the latest order wins. A missing, zero
        // or negative duration means until told otherwise: 500 refuses for half a second, 0
        // indefinitely.
        if (duration && duration->count() > 0) {
            refuseUntilTold = false;
            refuseUntil = Clock::now() + *duration;
            Log(LogLevel::Info, "refusing new connections for " + std::to_string(duration->count()) + " ms");
        } else {
            refuseUntil.reset();
            refuseUntilTold = true;
            Log(LogLevel::Info, "refusing new connections until told to accept them again");
        }
    }

    void SetAccepting() {
        refuseUntilTold = false;
        refuseUntil.reset();
        Log(LogLevel::Info, "accepting new connections again");
    }

    void DropAllNow(std::optional<uint16_t> code) {
        size_t n = 0;
        // Neither Drop nor CloseWith erases from the map; a session leaves it later, when its own
        // coroutine reaches Finish. That is what allows the direct iteration here.
        for (auto& [id, s] : sessions) {
            // Connections still in their handshake are left alone and not counted.
            if (!s->open) continue;
            ++n;
            if (code)
                s->CloseWith(*code);
            else
                s->Drop();
        }
        Count([&](GameServerCounters& c) { c.dropped += n; });
        Log(LogLevel::Info, "dropped " + std::to_string(n) + (n == 1 ? " connection" : " connections") +
                                (code ? " with close code " + std::to_string(*code) : std::string()));
    }

    // Counts messages handed to the session, not completed writes.
    void Reply(Session& s, std::string message) {
        s.Send(std::move(message));
        Count([](GameServerCounters& c) { ++c.sent; });
    }

    void Ignore(const std::string& why) {
        Log(LogLevel::Warning, why);
        Count([](GameServerCounters& c) { ++c.ignored; });
    }

    // The whole payload is the name, with no length or terminator. The answer is 8 bytes, a result
    // and a session id, and the id is 0 on refusal.
    void OnLogin(Session& s, std::string_view name) {
        std::string reply;
        if (name.empty() || name.size() > game_cmd::kMaxUserName) {
            Log(LogLevel::Warning, "login from " + s.peer + " refused: the user name has " +
                                       std::to_string(name.size()) + " bytes (1 to " +
                                       std::to_string(game_cmd::kMaxUserName) + ")");
            PutLe(reply, game_cmd::kLoginBadName, 4);
            PutLe(reply, 0, 4);
        } else {
            // A repeated login on the same connection is answered with the same session id. A
            // refused one does not undo an earlier success.
            if (!s.loggedIn) {
                s.loggedIn = true;
                NewSessionId(s);
            }
            Log(LogLevel::Info,
                "login of " + Quoted(Printable(name)) + " from " + s.peer + ": session " + std::to_string(s.sessionId));
            PutLe(reply, game_cmd::kLoginOk, 4);
            PutLe(reply, static_cast<uint32_t>(s.sessionId), 4);
        }
        Reply(s, Packet(game_cmd::kLoginReply, reply));
    }

    // One session id per connection, whichever login comes first.
    void NewSessionId(Session& s) {
        // Both kinds of login come through here, so the logins counter rises once per connection
        // however often the client logs in.
        if (s.sessionId != 0) return;
        s.sessionId = nextSessionId++;
        Count([](GameServerCounters& c) { ++c.logins; });
    }

    void Ended(Session& s) {
        // A session that only used the plain login is unknown to the rooms, and Logout then does
        // nothing.
        if (s.sessionId != 0) rooms.Logout(s.sessionId);
    }

    // A fishing payload that does not parse: said in the log, and the failure `result` where the reply has one.
    void Unreadable(Session& s, const char* type, std::string_view payload, std::optional<int32_t> result) {
        // Only logs and counts. The caller sends the failure reply, if there is one, which is why
        // the result is passed in just for the text.
        Log(LogLevel::Warning, "fishing request from " + s.peer + " ignored: " + std::to_string(payload.size()) +
                                   " bytes do not parse as fishing." + type +
                                   (result ? " (answered with result " + std::to_string(*result) + ")" : ""));
        Count([](GameServerCounters& c) { ++c.ignored; });
    }

    void SendToRoom(int32_t roomId, const std::string& message) {
        // The rooms know session ids and not connections, so the ids are matched against the
        // connection map. A member whose queue overflows here is dropped, but stays in both places
        // until its coroutine finishes, so the loop is not disturbed.
        const std::vector<int32_t> members = rooms.SessionsIn(roomId);
        for (auto& [id, other] : sessions)
            if (other->sessionId != 0 && std::find(members.begin(), members.end(), other->sessionId) != members.end())
                Reply(*other, message);
    }

    void OnFishing(Session& s, int32_t cmd, std::string_view payload) {
        using namespace game_cmd;
        namespace r = fishing_result;
        // 0 before any login, which the rooms treat as a session that is no player. The login case
        // reads s.sessionId afresh, because NewSessionId may have just assigned it.
        const int32_t session = s.sessionId;
        switch (cmd) {
        case kFishingLogin: {
            const std::optional<std::string> name = protocol.ReadLoginReq(payload);
            // Starts out as the refusal, so both failing branches below only have to log.
            FishingLogin reply{r::kBadName, 0, {}, 0};
            if (!name) {
                Unreadable(s, "LoginReq", payload, r::kBadName);
            } else if (name->empty() || name->size() > FishingRooms::kMaxNameBytes) {
                Log(LogLevel::Warning, "fishing login from " + s.peer + " refused: the name has " +
                                           std::to_string(name->size()) + " bytes (1 to " +
                                           std::to_string(FishingRooms::kMaxNameBytes) + ")");
            } else {
                // Reached only with an acceptable name, so a refused first login uses up no
                // session id.
                NewSessionId(s);
                reply = rooms.Login(s.sessionId, *name);
                Log(LogLevel::Info, "fishing login of " + Quoted(Printable(*name)) + " from " + s.peer + ": session " +
                                        std::to_string(s.sessionId) + ", " + std::to_string(reply.coins) + " coins");
            }
            return Reply(s, Packet(kFishingLoginReply, protocol.LoginRep(reply)));
        }
        case kFishingRoomList:
            // Works without a login. An unreadable request gets no reply at all, as this reply has
            // no failure result to carry.
            if (!protocol.ReadRoomListReq(payload)) return Unreadable(s, "RoomListReq", payload, std::nullopt);
            return Reply(s, Packet(kFishingRoomListReply, protocol.RoomListRep(rooms.Rooms())));
        case kFishingEnter: {
            const std::optional<int32_t> roomId = protocol.ReadEnterRoomReq(payload);
            FishingEnter reply;
            if (!roomId) {
                // The reply has no code for an unreadable request, so the nearest one is sent: no
                // such room for a player, not logged in for anyone else.
                reply.result = rooms.IsPlayer(session) ? r::kNoSuchRoom : r::kNotLoggedIn;
                Unreadable(s, "EnterRoomReq", payload, reply.result);
            } else {
                reply = rooms.Enter(session, *roomId);
                if (reply.result == r::kOk)
                    Log(LogLevel::Info, "session " + std::to_string(session) + " entered room " +
                                            std::to_string(*roomId) + " at seat " + std::to_string(reply.seat));
            }
            return Reply(s, Packet(kFishingEnterReply, protocol.EnterRoomRep(reply)));
        }
        case kFishingFire: {
            const std::optional<FishingFireRequest> fire = protocol.ReadFireReq(payload);
            FishingFire reply;
            if (!fire) {
                // As with entering, the nearest existing code stands in for an unreadable request:
                // no such creature inside a room, not in a room otherwise.
                reply.result = rooms.RoomOf(session) == 0 ? r::kNotInRoom : r::kNoSuchCreature;
                Unreadable(s, "FireReq", payload, reply.result);
            } else {
                reply = rooms.Fire(session, fire->bullet, fire->target);
            }
            // The shooter hears the outcome before the spawn message, which then goes to the whole
            // room, the shooter included.
            Reply(s, Packet(kFishingFireReply, protocol.FireRep(reply)));
            // Set only by a catch, so it also serves as the test for one.
            if (reply.spawned) {
                Count([](GameServerCounters& c) { ++c.catches; });
                Log(LogLevel::Info, "session " + std::to_string(session) + " caught creature " +
                                        std::to_string(reply.target) + " in room " + std::to_string(reply.roomId) +
                                        " for " + std::to_string(reply.reward) + "; creature " +
                                        std::to_string(reply.spawned->id) + " replaces it");
                SendToRoom(reply.roomId, Packet(kFishingSpawn, protocol.CreatureSpawn({*reply.spawned})));
            }
            return;
        }
        case kFishingLeave: {
            FishingLeave reply;
            if (!protocol.ReadLeaveRoomReq(payload)) {
                // The player keeps its seat, since the rooms are not asked.
                reply = {r::kLeaveBadRequest, 0};
                Unreadable(s, "LeaveRoomReq", payload, reply.result);
            } else {
                reply = rooms.Leave(session);
                if (reply.result == r::kOk)
                    Log(LogLevel::Info, "session " + std::to_string(session) + " left its room with " +
                                            std::to_string(reply.coins) + " coins");
            }
            return Reply(s, Packet(kFishingLeaveReply, protocol.LeaveRoomRep(reply)));
        }
        default:
            return Ignore("unknown command " + std::to_string(cmd) + " from " + s.peer + " (" +
                          std::to_string(payload.size()) + " payload bytes) ignored");
        }
    }

    void OnControl(Session& s, int32_t cmd, std::string_view payload) {
        // Checked ahead of the payload, so one test covers all four control commands. A refused
        // command is counted as ignored and gets no answer.
        if (!s.loopbackPeer)
            return Ignore("control command " + std::to_string(cmd) + " from " + s.peer +
                          " ignored: only loopback peers may send it");
        // A payload under 4 bytes counts as no argument rather than as an error. Each command
        // gives that its own meaning: drop without a close frame, or refuse until told otherwise.
        const std::optional<int32_t> arg =
            payload.size() >= 4 ? std::optional<int32_t>(ReadInt32(payload)) : std::nullopt;
        if (cmd == game_cmd::kDropAll) {
            if (arg && !IsSendableCloseCode(*arg))
                return Ignore("drop command from " + s.peer + " ignored: " + std::to_string(*arg) +
                              " is not a close code a server can send");
            // No acknowledgement follows, because the sender is among the connections being
            // dropped.
            return DropAllNow(arg ? std::optional<uint16_t>(static_cast<uint16_t>(*arg)) : std::nullopt);
        }
        if (cmd == game_cmd::kFlood) return Flood(s, payload);
        if (cmd == game_cmd::kRefuse) {
            if (arg && *arg < 0)
                return Ignore("refuse command from " + s.peer + " ignored: " + std::to_string(*arg) + " ms is below 0");
            SetRefusing(arg ? std::optional<milliseconds>(*arg) : std::nullopt);
        } else {
            // OnMessage routes four commands here and three are handled above, so this is
            // kAcceptAgain.
            SetAccepting();
        }
        // Refuse and accept are acknowledged by their own command id with an empty payload.
        Reply(s, Packet(cmd));
    }

    void Flood(Session& s, std::string_view payload) {
        // A payload too short for a field yields 0 or -1, which the range check below rejects, so
        // no separate length error is needed.
        const int32_t count = payload.size() >= 4 ? ReadInt32(payload) : 0;
        const int32_t size = payload.size() >= 8 ? ReadInt32(payload.substr(4)) : -1;
        // The signed ranges are tested first, so the casts to unsigned see no negative value. The
        // product includes the 4-byte command id: 10 packets of 96 bytes make 1000 bytes. Keeping
        // it within maxQueuedBytes lets the whole flood fit a session whose queue is empty, as no
        // write can complete while the loop below runs.
        if (count < 1 || count > game_cmd::kMaxFloodCount || size < 0 || size > game_cmd::kMaxFloodBytes ||
            uint64_t(count) * uint64_t(size + 4) > options.maxQueuedBytes)
            return Ignore("flood command from " + s.peer + " ignored: " + std::to_string(count) + " packets of " +
                          std::to_string(size) + " bytes are outside what it sends");
        const std::string packet = Packet(game_cmd::kFloodPacket, std::string(size_t(size), '\0'));
        for (int32_t i = 0; i < count; ++i) Reply(s, packet);
    }

    void OnMessage(Session& s, bool text, const std::string& data) {
        if (text)
            return Ignore("text message of " + std::to_string(data.size()) + " bytes from " + s.peer +
                          " ignored: packets are binary messages");
        if (data.size() < 4)
            return Ignore("message of " + std::to_string(data.size()) + " bytes from " + s.peer +
                          " ignored: too short for a command id (4 bytes)");
        // Text and short messages returned above, so they count as ignored and not as received.
        Count([](GameServerCounters& c) { ++c.received; });
        const int32_t cmd = ReadInt32(data);
        // A view into the caller's message, valid only during this call; a handler that keeps any
        // of it must copy.
        const std::string_view payload = std::string_view(data).substr(4);
        switch (cmd) {
        case game_cmd::kLogin:
            return OnLogin(s, payload);
        case game_cmd::kHeartbeat: {
            std::string now;
            // Milliseconds since Start on the steady clock, so changes of the system time do not
            // affect it. They are sent as 8 bytes.
            PutLe(now, static_cast<uint64_t>(std::chrono::duration_cast<milliseconds>(Clock::now() - started).count()),
                  8);
            return Reply(s, Packet(game_cmd::kHeartbeat, now));
        }
        case game_cmd::kEcho:
            // The received message already begins with the echo command id, so it goes back whole
            // without a new header.
            return Reply(s, data);
        case game_cmd::kFishingLogin:
        case game_cmd::kFishingRoomList:
        case game_cmd::kFishingEnter:
        case game_cmd::kFishingFire:
        case game_cmd::kFishingLeave:
            return OnFishing(s, cmd, payload);
        case game_cmd::kDropAll:
        case game_cmd::kRefuse:
        case game_cmd::kAcceptAgain:
        case game_cmd::kFlood:
            return OnControl(s, cmd, payload);
        default:
            return Ignore("unknown command " + std::to_string(cmd) + " from " + s.peer + " (" +
                          std::to_string(payload.size()) + " payload bytes) ignored");
        }
    }

    asio::awaitable<void> AcceptLoop();
    asio::awaitable<void> Every(asio::steady_timer& timer, milliseconds period, std::function<void()> round);
    void Broadcast();
    void Banner();
    template <class Stream> void Spawn(tcp::socket socket);
    void Shutdown();

    GameServerOptions options;
    LogSink log;
    // Declared first, destroyed last: handlers still queued when it stopped go with it, after the members below.
    asio::io_context ioc{1};
    // Set only when a certificate is configured. Whether it is set decides both the stream type of
    // new connections and the scheme in Url.
    std::optional<ssl::context> tls;
    tcp::acceptor acceptor{ioc};
    asio::steady_timer broadcastTimer{ioc};
    asio::steady_timer bannerTimer{ioc};
    std::thread thread;
    // Written by Start before the thread exists and not changed afterwards, so Port and Url read
    // it without a lock.
    uint16_t port = 0;
    Clock::time_point started = Clock::now();

    // I/O thread only.
    std::map<uint64_t, std::shared_ptr<Session>> sessions; // every connection from accept to its end
    // Numbers every accepted socket, unlike nextSessionId, which numbers only those that log in.
    uint64_t nextConnection = 1;
    int32_t nextSessionId = 1;
    uint32_t broadcastRound = 0;
    int32_t bannerRound = 0;
    // Initialised from options, so it has to stay declared after it.
    FishingRooms rooms{options.seed};
    FishingProtocol protocol;
    bool refuseUntilTold = false;
    std::optional<Clock::time_point> refuseUntil;
    // Set once by Shutdown. The accept and timer loops test it after each wait, because a wait can
    // end normally just as the server stops.
    bool stopping = false;
    bool startedOnce = false; // owner's thread

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    GameServerCounters counters;
};

namespace {

// One connection over a plain or a TLS stream. Three things share ownership: the server's map, the
// coroutine's frame and any pending write or timer handler. Leaving the map therefore does not
// destroy a session that still has work under way.
template <class Stream>
class BeastSession final : public Session, public std::enable_shared_from_this<BeastSession<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    BeastSession(GameServer::Impl& server, uint64_t id, tcp::socket socket)
        : server_(server), id_(id), ws_(Make(server, std::move(socket))), dropTimer_(server.ioc) {}

    // Static, so that the shared pointer is a parameter kept in the coroutine frame. Serve alone
    // would hold only a bare this.
    static asio::awaitable<void> Run(std::shared_ptr<BeastSession> self) { co_await self->Serve(); }

    void Send(std::string message) override {
        if (gone_) return;
        // Counts bytes until their write completes, including the message being written now.
        queuedBytes_ += message.size();
        // With a limit of 1000 and 900 bytes waiting, a message of 200 makes 1100 and drops the
        // connection. This bounds the memory a client that reads too slowly can tie up.
        if (queuedBytes_ > server_.options.maxQueuedBytes) {
            server_.Count([](GameServerCounters& c) { ++c.dropped; });
            server_.Log(LogLevel::Warning, "connection " + std::to_string(id_) + " from " + peer +
                                               " dropped: more than " + std::to_string(server_.options.maxQueuedBytes) +
                                               " bytes wait to be sent to it");
            return Drop();
        }
        outbox_.emplace_back(std::move(message));
        // The stream allows one write at a time. If one is running, its completion handler picks
        // up the new message.
        if (!writing_) WriteNext();
    }

    void Drop() override {
        if (gone_) return;
        // Set before the socket closes, so that nothing more is written and Failed does not report
        // the loss a second time. Closing makes the pending read fail, which takes Serve to
        // Finish; the cleanup happens there and not here.
        gone_ = true;
        dropTimer_.cancel();
        ErrorCode ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void CloseWith(uint16_t code) override {
        if (gone_) return;
        // The code takes its place in the queue behind the messages already waiting. Whatever is
        // queued after it is discarded when the close completes.
        outbox_.emplace_back(code);
        if (!writing_) WriteNext();
    }

private:
    using Outgoing = std::variant<std::string, uint16_t>;

    static websocket::stream<Stream> Make(GameServer::Impl& server, tcp::socket socket) {
        // The TLS stream dereferences the server's context, so this type may be created only when
        // tls is set. Spawn's caller chooses the type by that same test.
        if constexpr (kTls)
            return websocket::stream<Stream>(std::move(socket), *server.tls);
        else
            return websocket::stream<Stream>(std::move(socket));
    }

    asio::awaitable<void> Serve() {
        auto& tcpStream = beast::get_lowest_layer(ws_);
        try {
            // One deadline covers the TLS handshake and the reading of the HTTP request together,
            // so a client that connects and stays silent cannot hold the socket for long.
            tcpStream.expires_after(server_.options.handshakeTimeout);
            if constexpr (kTls)
                co_await ws_.next_layer().async_handshake(ssl::stream_base::server, asio::use_awaitable);
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
            // The request is read here rather than by the WebSocket accept, so that an unwanted
            // one can still be answered with an ordinary HTTP status.
            co_await http::async_read(ws_.next_layer(), buffer, request, asio::use_awaitable);
            if (!websocket::is_upgrade(request)) {
                co_await Answer(request, http::status::bad_request, "a WebSocket upgrade is expected\n");
                server_.Log(LogLevel::Warning, "request from " + peer + " refused: not a WebSocket upgrade");
                Finish();
                co_return;
            }
            // Tested after the upgrade check, so a request that is no upgrade gets a 400 even
            // while the server refuses connections.
            if (server_.Refusing() || server_.stopping) {
                co_await Answer(request, http::status::service_unavailable, "refusing connections\n");
                server_.Count([](GameServerCounters& c) { ++c.refused; });
                server_.Log(LogLevel::Info, "connection from " + peer + " refused (503)");
                Finish();
                co_return;
            }
            // The WebSocket stream runs its own timeouts from here on. The TCP stream's deadline
            // has to be switched off first, or it would cut the connection later.
            tcpStream.expires_never();
            websocket::stream_base::timeout timeouts =
                websocket::stream_base::timeout::suggested(beast::role_type::server);
            timeouts.handshake_timeout = server_.options.handshakeTimeout;
            ws_.set_option(timeouts);
            // A larger message makes the read fail with message_too_big, which Failed counts as
            // oversize.
            ws_.read_message_max(server_.options.maxMessageBytes);
            // Applies to what the server sends; got_text below tells what the client sent.
            ws_.binary(true);
            // Takes the request already read, so nothing is read from the stream twice.
            co_await ws_.async_accept(request, asio::use_awaitable);
            Opened();
            for (;;) {
                beast::flat_buffer message;
                co_await ws_.async_read(message, asio::use_awaitable);
                // The handler finishes before the next read starts, so a client's requests are
                // handled in the order they arrive.
                server_.OnMessage(*this, ws_.got_text(), beast::buffers_to_string(message.data()));
            }
        } catch (const boost::system::system_error& e) {
            // The read loop has no other exit, so an orderly close arrives here as an error code
            // just as a lost connection does.
            Failed(e.code());
        }
        Finish();
    }

    asio::awaitable<void> Answer(const http::request<http::string_body>& request, http::status status,
                                 std::string body) {
        http::response<http::string_body> response{status, request.version()};
        response.set(http::field::content_type, "text/plain");
        response.keep_alive(false);
        response.body() = std::move(body);
        // Sets the content length from the body, so it must come after the body is assigned.
        response.prepare_payload();
        co_await http::async_write(ws_.next_layer(), response, asio::use_awaitable);
    }

    void Opened() {
        // Tells Finish to take the connection off the open count, and DropAllNow to include it.
        open = true;
        server_.Count([](GameServerCounters& c) {
            ++c.accepted;
            ++c.open;
        });
        server_.Log(LogLevel::Info, "connection " + std::to_string(id_) + " from " + peer + " open");
        if (const auto after = server_.options.dropAfter) {
            dropTimer_.expires_after(*after);
            // The handler owns a reference, so the session outlives the timer. Drop and Finish
            // cancel the timer, which releases the reference early.
            dropTimer_.async_wait([self = this->shared_from_this()](ErrorCode ec) {
                // Cancelling cannot recall a handler that is already queued without an error, so
                // gone_ is tested as well.
                if (ec || self->gone_) return;
                self->server_.Count([](GameServerCounters& c) { ++c.dropped; });
                self->server_.Log(LogLevel::Info, "connection " + std::to_string(self->id_) + " from " + self->peer +
                                                      " dropped: its time is up");
                self->Drop();
            });
        }
    }

    // Distinguishes three endings: a message too large, a completed closing handshake, and a loss.
    // A loss is logged only when the server did not drop the connection itself.
    void Failed(ErrorCode ec) {
        if (ec == websocket::error::message_too_big) {
            server_.Count([](GameServerCounters& c) { ++c.oversize; });
            server_.Log(LogLevel::Warning, "connection " + std::to_string(id_) + " from " + peer +
                                               " closed: a message larger than " +
                                               std::to_string(server_.options.maxMessageBytes) + " bytes");
        } else if (ec == websocket::error::closed) {
            server_.Log(LogLevel::Info, "connection " + std::to_string(id_) + " from " + peer + " closed (code " +
                                            std::to_string(ws_.reason().code) + ")");
        } else if (!gone_) {
            server_.Log(LogLevel::Info, "connection " + std::to_string(id_) + " from " + peer +
                                            (open ? " lost: " : " failed in the handshake: ") + ec.message());
        }
    }

    void Finish() {
        // Runs its body once per session, which keeps the open count balanced.
        if (finished_) return;
        finished_ = true;
        gone_ = true;
        dropTimer_.cancel();
        ErrorCode ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        // Connections refused or lost in the handshake were not counted as open, so they must not
        // be subtracted.
        if (open)
            server_.Count([](GameServerCounters& c) {
                --c.open;
                ++c.ended;
            });
        // Frees the player's seat and coins before the session leaves the map. The object itself
        // survives the erase, because the coroutine still holds a reference.
        server_.Ended(*this);
        server_.sessions.erase(id_);
    }

    void WriteNext() {
        // Ends the chain of writes when the queue is empty or the connection is gone. Clearing
        // writing_ lets the next Send start a new chain.
        if (outbox_.empty() || gone_) {
            writing_ = false;
            return;
        }
        writing_ = true;
        auto self = this->shared_from_this();
        // A close code at the front starts the closing handshake. writing_ stays true until that
        // completes, so no message is written after it.
        if (auto* code = std::get_if<uint16_t>(&outbox_.front())) {
            ws_.async_close(websocket::close_reason(*code), [self](ErrorCode) {
                // The read loop ends once the client answers the close.
                self->outbox_.clear();
                self->writing_ = false;
            });
            return;
        }
        // The message stays at the front of the queue until the handler runs, since the write
        // refers to its bytes without copying them.
        ws_.async_write(asio::buffer(std::get<std::string>(outbox_.front())), [self](ErrorCode ec, size_t) {
            if (ec) {
                self->outbox_.clear();
                self->writing_ = false;
                return; // the read loop reports the loss
            }
            // Only now do the bytes stop counting against the limit. The size is read before
            // pop_front destroys the message.
            self->queuedBytes_ -= std::get<std::string>(self->outbox_.front()).size();
            self->outbox_.pop_front();
            self->WriteNext();
        });
    }

    GameServer::Impl& server_;
    uint64_t id_;
    websocket::stream<Stream> ws_;
    asio::steady_timer dropTimer_;
    // Messages and close codes share one queue, which fixes their order relative to each other.
    std::deque<Outgoing> outbox_;
    size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool gone_ = false; // dropped or finished: nothing more is written
    bool finished_ = false;
};

} // namespace

template <class Stream> void GameServer::Impl::Spawn(tcp::socket socket) {
    ErrorCode ec;
    const tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) return; // gone before it could be served
    // Small packets go out at once instead of waiting to be combined. A failure here is ignored,
    // as the connection works without the option.
    socket.set_option(tcp::no_delay(true), ec);
    const uint64_t id = nextConnection++;
    auto session = std::make_shared<BeastSession<Stream>>(*this, id, std::move(socket));
    // The peer details and the map entry are in place before the coroutine is launched, because
    // its log lines and its cleanup use them.
    session->peer = EndpointText(remote);
    session->loopbackPeer = IsLoopback(remote.address());
    sessions.emplace(id, session);
    asio::co_spawn(ioc, BeastSession<Stream>::Run(session), asio::detached);
}

asio::awaitable<void> GameServer::Impl::AcceptLoop() {
    asio::steady_timer pause(ioc);
    while (!stopping) {
        ErrorCode ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        // Shutdown closes the acceptor, which ends the pending accept with an error. Testing this
        // first keeps that from being logged as a failure and followed by a pause.
        if (stopping) break;
        if (ec) {
            Log(LogLevel::Warning, "accepting a connection failed: " + ec.message());
            // Out of descriptors and the like: try again a little later rather than spin.
            pause.expires_after(milliseconds(100));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // The stream type is a template argument, so the choice between TLS and plain is made once
        // here and not at each read or write.
        if (tls)
            Spawn<beast::ssl_stream<beast::tcp_stream>>(std::move(socket));
        else
            Spawn<beast::tcp_stream>(std::move(socket));
    }
}

// The timer is the caller's, so that Shutdown can cancel it. The next wait starts after the round
// returns, which makes the spacing the period plus the time the round takes.
asio::awaitable<void> GameServer::Impl::Every(asio::steady_timer& timer, milliseconds period,
                                              std::function<void()> round) {
    while (!stopping) {
        ErrorCode ec;
        timer.expires_after(period);
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        // A cancelled wait reports an error; one that had already expired when the server stopped
        // does not, hence both tests.
        if (ec || stopping) break;
        round();
    }
}

void GameServer::Impl::Broadcast() {
    const uint32_t round = ++broadcastRound;
    std::string payload;
    // The payload is the round number in 4 bytes and then its text: round 3 gives 03 00 00 00
    // followed by "broadcast 3".
    PutLe(payload, round, 4);
    payload += "broadcast " + std::to_string(round);
    const std::string message = Packet(game_cmd::kBroadcast, payload);
    uint64_t n = 0;
    for (auto& [id, s] : sessions) {
        if (!s->loggedIn) continue;
        // Sent directly and not through Reply, so that the whole round is counted in one step
        // below. Whoever waits for a broadcast then sees its sent messages as well.
        s->Send(message);
        ++n;
    }
    Count([&](GameServerCounters& c) {
        ++c.broadcasts;
        c.sent += n;
    });
}

void GameServer::Impl::Banner() {
    const int32_t round = ++bannerRound;
    // Rounds start at 1 and the four texts repeat: round 1 takes index 0, round 4 index 3 and
    // round 5 index 0 again.
    const std::string message =
        Packet(game_cmd::kFishingBanner,
               protocol.Banner(kFishingBannerTexts[size_t(round - 1) % kFishingBannerTexts.size()], round));
    // A session id alone is not enough, since a plain login assigns one too. Only sessions that
    // logged in to the fishing game get banners.
    for (auto& [id, s] : sessions)
        if (s->sessionId != 0 && rooms.IsPlayer(s->sessionId)) Reply(*s, message);
    Count([](GameServerCounters& c) { ++c.banners; });
}

void GameServer::Impl::Shutdown() {
    // Set before anything is closed or cancelled, so that the loops see it when they resume.
    stopping = true;
    ErrorCode ignored;
    acceptor.close(ignored);
    broadcastTimer.cancel();
    bannerTimer.cancel();
    // Copies: a drop may end a session, which leaves the map.
    std::vector<std::shared_ptr<Session>> all;
    for (auto& [id, s] : sessions) all.push_back(s);
    // Unlike DropAllNow, this includes connections still in their handshake.
    for (auto& s : all) s->Drop();
}

GameServer::GameServer(GameServerOptions options, LogSink log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(log))) {}

// The thread uses the Impl and has to be joined before that goes. Stop does nothing if the server
// never started or has already stopped.
GameServer::~GameServer() { Stop(); }

// Returns false with a reason in error. A failed start may be tried again, because startedOnce is
// set only on success; a server that ran and was stopped cannot be started again.
bool GameServer::Start(std::string& error) {
    Impl& s = *impl_;
    if (s.startedOnce) {
        error = "the game server has already been started";
        return false;
    }
    const GameServerOptions& o = s.options;
    ErrorCode ec;
    // Accepts only a literal IP address; host names are not looked up.
    const auto address = asio::ip::make_address(o.host, ec);
    if (ec) {
        error = "cannot listen on " + Quoted(o.host) + ": not an IP address";
        return false;
    }
    // True when exactly one of the two is given. Both empty means plain WebSocket.
    if (o.tlsCertFile.empty() != o.tlsKeyFile.empty()) {
        error = "TLS needs both a certificate file and a private key file";
        return false;
    }
    if (!o.tlsCertFile.empty()) {
        ssl::context ctx(ssl::context::tls_server);
        ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
        SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION);
        // The key first: a certificate loaded after it drops a key it does not match, which the check below
        // then names, where the other order would fail on the key with a bare "key values mismatch".
        if (ctx.use_private_key_file(o.tlsKeyFile, ssl::context::pem, ec)) {
            error = "cannot load the TLS private key " + Quoted(o.tlsKeyFile) + ": " + ec.message();
            return false;
        }
        if (ctx.use_certificate_chain_file(o.tlsCertFile, ec)) {
            error = "cannot load the TLS certificate " + Quoted(o.tlsCertFile) + ": " + ec.message();
            return false;
        }
        if (SSL_CTX_check_private_key(ctx.native_handle()) != 1) {
            error = "the TLS private key " + Quoted(o.tlsKeyFile) + " does not belong to the certificate " +
                    Quoted(o.tlsCertFile);
            return false;
        }
        // Stored only after the key and the certificate have loaded and been found to match.
        s.tls.emplace(std::move(ctx));
    }
    const tcp::endpoint endpoint(address, o.port);
    const std::string where = EndpointText(endpoint);
    // The chain stops at the first step that fails, which leaves its cause in ec. Address reuse
    // has to be set before the bind to have an effect on it.
    if (s.acceptor.open(endpoint.protocol(), ec) || s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec) ||
        s.acceptor.bind(endpoint, ec) || s.acceptor.listen(asio::socket_base::max_listen_connections, ec)) {
        ErrorCode ignored;
        // Closed so that another Start can open it afresh.
        s.acceptor.close(ignored);
        error = "cannot listen on " + where + ": " + ec.message();
        return false;
    }
    // Read back from the socket, because a configured port of 0 lets the system choose one.
    s.port = s.acceptor.local_endpoint().port();
    s.refuseUntilTold = o.refuse;
    s.started = Clock::now();
    // Nothing spawned here runs until the thread calls run, so the setup needs no lock. The
    // pending accept also gives run work to wait for, without which it would return at once.
    asio::co_spawn(s.ioc, s.AcceptLoop(), asio::detached);
    // A period of 0 or less turns the broadcasts off; the banners follow the same rule.
    if (o.broadcastPeriod.count() > 0)
        asio::co_spawn(s.ioc, s.Every(s.broadcastTimer, o.broadcastPeriod, [&s] { s.Broadcast(); }), asio::detached);
    if (o.bannerPeriod.count() > 0)
        asio::co_spawn(s.ioc, s.Every(s.bannerTimer, o.bannerPeriod, [&s] { s.Banner(); }), asio::detached);
    s.startedOnce = true;
    s.thread = std::thread([&s] { s.ioc.run(); });
    return true;
}

// Must not be called on the I/O thread, from the log sink for instance, since it waits for that
// thread and joins it.
void GameServer::Stop() {
    Impl& s = *impl_;
    if (!s.thread.joinable()) return;
    // The shutdown must have run before the loop stops: with no connection open the wait below is over at
    // once, and a stop that came first would leave the listener open, taking connections nobody answers.
    std::promise<void> shutDown;
    std::future<void> shutDownDone = shutDown.get_future();
    // The handler refers to locals of this function. They stay valid even if the wait below times
    // out, because the thread is joined before the function returns.
    asio::post(s.ioc, [&s, &shutDown] {
        s.Shutdown();
        shutDown.set_value();
    });
    shutDownDone.wait_for(std::chrono::seconds(3));
    {
        // Everything ends promptly once its socket is closed; the bound only guards against a stuck peer.
        std::unique_lock lock(s.mutex);
        // Finish lowers the open count and Count wakes this wait. Connections that never completed
        // the handshake are not in the count and are not waited for.
        s.changed.wait_for(lock, std::chrono::seconds(3), [&] { return s.counters.open == 0; });
    }
    // Makes run return even though handlers may still be pending.
    s.ioc.stop();
    s.thread.join();
    // The loop is over: closing here is safe, and covers an I/O thread too stuck to shut down in time.
    ErrorCode ignored;
    s.acceptor.close(ignored);
}

// 0 until Start has succeeded.
uint16_t GameServer::Port() const { return impl_->port; }

std::string GameServer::Url() const {
    const Impl& s = *impl_;
    ErrorCode ec;
    const auto address = asio::ip::make_address(s.options.host, ec);
    // An IPv6 host needs brackets in a URL. The host is the configured text, so a wildcard
    // listening address appears as it was given.
    const std::string host = !ec && address.is_v6() ? "[" + s.options.host + "]" : s.options.host;
    return std::string(s.tls ? "wss://" : "ws://") + host + ":" + std::to_string(s.port);
}

// Returns a copy taken under the lock, so its numbers belong together.
GameServerCounters GameServer::Counters() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->counters;
}

bool GameServer::WaitFor(const std::function<bool(const GameServerCounters&)>& done,
                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // The predicate is tested at once and again after each change, with the mutex held, so it must
    // not call Counters. The result is false if it still does not hold at the timeout.
    return impl_->changed.wait_for(lock, timeout, [&] { return done(impl_->counters); });
}

// Returns before anything is dropped; the work runs later on the I/O thread. Waiting for the
// dropped counter shows when it is done.
void GameServer::DropAll(std::optional<uint16_t> closeCode) {
    asio::post(impl_->ioc, [s = impl_.get(), closeCode] { s->DropAllNow(closeCode); });
}

void GameServer::Refuse(std::optional<std::chrono::milliseconds> duration) {
    // The duration starts when the I/O thread handles this, not at the call. The bare pointer
    // holds because the Impl owns the loop that runs the handler.
    asio::post(impl_->ioc, [s = impl_.get(), duration] { s->SetRefusing(duration); });
}

void GameServer::AcceptAgain() {
    asio::post(impl_->ioc, [s = impl_.get()] { s->SetAccepting(); });
}

} // namespace lumbera
