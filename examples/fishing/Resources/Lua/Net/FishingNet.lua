-- The demo's packets over the login connection: messages of content/Proto/Fishing.proto built and read with pb.
-- The windows and the room's scene send through the functions here and hear replies and pushes through the
-- callbacks they set (Net.onLogin, onRoomList, onEnter, onFire, onSpawn, onLeave, onBanner, onLost).
local pb = require("pb")
local Cmd = require("Net/FishingCmd")
local server = require("Net/FishingServer")
local Player = require("Global/Player")

local Net = {}

local SOCKET = 0 -- the login socket type

-- The callback each reply or push goes to, by command id.
local callbackOf = {
    [Cmd.LOGIN_REPLY] = "onLogin",
    [Cmd.ROOM_LIST_REPLY] = "onRoomList",
    [Cmd.ENTER_REPLY] = "onEnter",
    [Cmd.FIRE_REPLY] = "onFire",
    [Cmd.SPAWN] = "onSpawn",
    [Cmd.LEAVE_REPLY] = "onLeave",
    [Cmd.BANNER] = "onBanner",
}

-- Loads the packed schema (the bundle "proto", asset "Fishing") into this state's type pool.
local function LoadSchema()
    local schema = ResourceMgr.Instance:LoadUObject("Proto", "Fishing")
    if schema == nil then return false, "no schema Proto/Fishing; pack the content first" end
    local ok, why = pb.load(schema.bytes)
    if not ok then return false, "the schema Proto/Fishing does not load: " .. tostring(why) end
    return true
end

local function Send(cmd, message, replies)
    local bytes = assert(pb.encode(Cmd.MESSAGE[cmd], message or {}))
    -- With reply ids the shell's loading overlay covers the screen until one of them arrives.
    TCPClientMgr.Instance:SendPacket(cmd, bytes, SOCKET, replies or {})
end

local function Receive(cmd, socketType, bytes)
    local name, type = callbackOf[cmd], Cmd.MESSAGE[cmd]
    if name == nil then return end -- the server's other commands (its broadcast, heartbeats) are not ours
    local message, why = pb.decode(type, bytes)
    if message == nil then
        print(string.format("fishing: a %s that does not decode: %s", type, tostring(why)))
        return
    end
    if message.coins ~= nil then Player.coins = message.coins end
    if cmd == Cmd.LOGIN_REPLY and message.result == Cmd.LOGIN_OK then Player.nickname = message.nickname end
    local callback = Net[name]
    if callback then callback(message) end
end

-- Loads the schema and connects; onConnected(true) once connected, onConnected(false, why) when not.
function Net.Connect(onConnected)
    local ok, why = LoadSchema()
    if not ok then return onConnected(false, why) end
    NetPacketCenter.RegistLuaReceiveFunc(NetPacketCenter_PostReceiveBytes(Receive))
    local mgr = TCPClientMgr.Instance
    mgr.OnSocketConnectResult = TCPClientMgr_DelegateSocketConnect(function(group)
        if mgr:SocketConnected(SOCKET) then
            onConnected(true)
        else
            onConnected(false, string.format("cannot connect to %s:%s", server.ip, server.port))
        end
    end)
    mgr.OnSocketHasError = TCPClientMgr_DelegateSocketError(function(group)
        if Net.onLost then Net.onLost() end
    end)
    mgr:ClearIpPool(SOCKET)
    mgr:AddIpToPool(SOCKET, server.ip, tostring(server.port))
    print(string.format("fishing: connecting to %s:%s", server.ip, server.port))
    mgr:ConnectSocket(SOCKET, 1)
end

function Net.Close() TCPClientMgr.Instance:CloseSocket(SOCKET) end

function Net.Login(name) Send(Cmd.LOGIN, { name = name }, { Cmd.LOGIN_REPLY }) end
function Net.RoomList() Send(Cmd.ROOM_LIST, {}, { Cmd.ROOM_LIST_REPLY }) end
function Net.Enter(roomId) Send(Cmd.ENTER, { room_id = roomId }, { Cmd.ENTER_REPLY }) end
-- Shots are answered without the overlay: the scene goes on while they fly.
function Net.Fire(bullet, angle, target) Send(Cmd.FIRE, { bullet = bullet, angle = angle, target = target or 0 }) end
function Net.Leave() Send(Cmd.LEAVE, {}, { Cmd.LEAVE_REPLY }) end

return Net
