-- The game table of the online example: logs in to `lumbera serve --game`, measures ten echo round trips,
-- prints the server's broadcasts and quits.
local GameCmd = require("Net/GameCmd")
local server = require("OnlineServer")

local LGameMgr = {}

local LOGIN = 0          -- the login socket type
local ECHOES = 10
local QUIT_AFTER = 3     -- seconds after the last echo, to hear a few broadcasts
local GIVE_UP_AFTER = 15 -- seconds from the start without all echoes

-- Wall time in seconds (LuaSocket's clock; os.clock counts processor time only).
local now = require("socket.core").gettime

local started, echoed, doneAt = now(), 0, nil
local trips = {}

local function Quit(status, why)
    print("online: " .. why)
    os.exit(status)
end

-- `replies`: the command ids that answer it; while none has come, the shell's loading overlay covers the
-- screen (and shows its spinner after half a second).
local function Send(cmd, payload, replies) TCPClientMgr.Instance:SendPacket(cmd, payload or "", LOGIN, replies or {}) end

-- Each echo carries its send time; the reply is the same message, so the time comes back with it.
local function SendEcho() Send(GameCmd.ECHO, string.format("%d %.6f", echoed + 1, now())) end

local handlers = {
    [GameCmd.LOGIN_REPLY] = function(bytes)
        local result, session = GameCmd.Int32(bytes, 1), GameCmd.Int32(bytes, 5)
        if result ~= GameCmd.LOGIN_OK then return Quit(1, "login refused with result " .. result) end
        -- The overlay's own answer handler ran before this receive function and closed it.
        print(string.format("online: logged in, session %d; loading overlay %s", session,
                            UINetLoading.m_loadingNow and "still up" or "closed by the reply"))
        Send(GameCmd.HEARTBEAT)
        SendEcho()
    end,
    [GameCmd.HEARTBEAT] = function(bytes)
        print(string.format("online: heartbeat, the server has been up %d ms", GameCmd.Uint64(bytes, 1)))
    end,
    [GameCmd.ECHO] = function(bytes)
        local n, sent = bytes:match("^(%d+) ([%d.]+)$")
        local ms = (now() - tonumber(sent)) * 1000
        trips[#trips + 1] = ms
        print(string.format("online: round trip %.1f ms", ms))
        echoed = tonumber(n)
        if echoed < ECHOES then
            SendEcho()
        else
            local total = 0
            for _, t in ipairs(trips) do total = total + t end
            print(string.format("online: %d round trips, %.1f ms on average", #trips, total / #trips))
            doneAt = now()
        end
    end,
    [GameCmd.BROADCAST] = function(bytes)
        print(string.format("online: broadcast %d: %s", GameCmd.Uint32(bytes, 1), bytes:sub(5)))
    end,
}

function LGameMgr.Start()
    if TCPClientMgr == nil then return Quit(1, "this client has no TCPClientMgr") end
    local greeting = ResourceMgr.Instance:LoadUObject("Online", "Greeting")
    if greeting then print("online: " .. greeting.text:gsub("%s+$", "")) end

    NetPacketCenter.RegistLuaReceiveFunc(NetPacketCenter_PostReceiveBytes(function(cmd, socketType, bytes)
        local handle = handlers[cmd]
        if handle then handle(bytes) else print("online: unexpected command " .. cmd) end
    end))

    local mgr = TCPClientMgr.Instance
    mgr.OnSocketConnectResult = TCPClientMgr_DelegateSocketConnect(function(group)
        if not mgr:SocketConnected(LOGIN) then
            return Quit(1, string.format("cannot connect to %s:%s", server.ip, server.port))
        end
        print(string.format("online: connected to %s:%s", server.ip, server.port))
        Send(GameCmd.LOGIN, "lumbera", {GameCmd.LOGIN_REPLY})
        print("online: login sent; loading overlay " .. (UINetLoading.m_loadingNow and "up" or "not shown"))
    end)
    mgr.OnSocketHasError = TCPClientMgr_DelegateSocketError(function(group)
        Quit(1, "the connection to the server was lost")
    end)
    mgr:ClearIpPool(LOGIN)
    mgr:AddIpToPool(LOGIN, server.ip, tostring(server.port))
    print(string.format("online: connecting to %s:%s", server.ip, server.port))
    mgr:ConnectSocket(LOGIN, 1)
end

function Update(deltaTime, unscaledDeltaTime)
    if doneAt and now() - doneAt >= QUIT_AFTER then
        TCPClientMgr.Instance:CloseSocket(LOGIN)
        Quit(0, "done")
    elseif not doneAt and now() - started >= GIVE_UP_AFTER then
        Quit(1, string.format("gave up after %d s with %d of %d echoes", GIVE_UP_AFTER, echoed, ECHOES))
    end
end

return LGameMgr
