-- The lobby: the player's coins, a banner line in the header and the rooms the server lists. Picking a room
-- asks first, then enters it; once the server seats the player the room's scene takes over.
local Net = require("Net/FishingNet")
local Cmd = require("Net/FishingCmd")
local Player = require("Global/Player")
local Autoplay = require("Utils/Autoplay")
local Timer = require("Utils/Timer")

local Lobby = {}

local ROW_HEIGHT = 170 -- a row and the gap under it
local MUSIC = "Music/bgm_lobby"

-- Times the lobby has opened; the scripted player plays one room and quits once it is back.
local visits = 0

-- Why the server kept the player out, by EnterRoomRep result.
local refusals = {
    [Cmd.ENTER_NO_ROOM] = "That room is closed.",
    [Cmd.ENTER_NOT_LOGGED_IN] = "Please log in again.",
    [Cmd.ENTER_TOO_FEW_COINS] = "Not enough coins",
}

function Lobby.New() return setmetatable({}, { __index = Lobby }) end

-- Opens the lobby (or shows the open one) and asks for the rooms.
function Lobby.Show()
    visits = visits + 1
    AudioManager.Instance:PlayBgMusic(MUSIC)
    return WindowMgr.Instance:CreateUIByName("Lobby", true)
end

function Lobby.Awake(self, behaviour, gameObject, utils)
    self.behaviour = behaviour
    self.utils = utils
    self.coins = utils.Text(gameObject, "Header/CoinsBox/Coins")
    self.nickname = utils.Text(gameObject, "Header/Nickname")
    self.banner = utils.Text(gameObject, "Header/BannerLine/Text")
    self.rowTemplate = utils.Find(gameObject, "Rooms/RoomRow")
    self.rowsParent = utils.Find(gameObject, "Rooms")
    self.rows = {}
    -- The header's line is content, so an update of the bundle brings a new one.
    local line = ResourceMgr.Instance:LoadUObject("UI/Lobby", "Banner")
    self.banner.text = line and line.text:gsub("%s+$", "") or ""
end

function Lobby.Start(self)
    self:ShowPlayer()
    print(string.format("fishing: lobby open, %s coins, banner '%s'", GameUtils.AddThousandSeparator(Player.coins),
        self.banner.text))
    Net.onRoomList = function(rep) self:OnRoomList(rep) end
    Net.onEnter = function(rep) self:OnEnter(rep) end
    Net.RoomList()
    if visits > 1 and Autoplay.on then
        Timer.After(2, function()
            print("fishing: done")
            Net.Close()
            os.exit(0)
        end)
    end
end

function Lobby.ShowPlayer(self)
    self.nickname.text = Player.nickname or ""
    self.coins.text = GameUtils.ToMoneyString(Player.coins)
end

function Lobby.OnRoomList(self, rep)
    print(string.format("fishing: %d rooms", #rep.rooms))
    for _, row in ipairs(self.rows) do SceneObject.Destroy(row) end
    self.rows = {}
    for i, room in ipairs(rep.rooms) do
        print(string.format("fishing: room %d %s, bet %d, min %s coins, %d players", room.id, room.name, room.bet,
            GameUtils.AddThousandSeparator(room.min_coins), room.players))
        local row = GameUtils.CopyUIPrefab(self.rowTemplate, self.rowsParent)
        row.name = "Room" .. room.id
        row:SetActive(true)
        GameUtils.SetAnchoredPosition(row, 0, -(i - 1) * ROW_HEIGHT)
        local t = row.transform
        t:Find("Name").gameObject:GetComponent("Text").text = room.name
        t:Find("Bet").gameObject:GetComponent("Text").text = "Bet " .. room.bet
        t:Find("MinCoins").gameObject:GetComponent("Text").text = "Min " .. GameUtils.ToMoneyString(room.min_coins)
        t:Find("Players").gameObject:GetComponent("Text").text = room.players .. " playing"
        self.behaviour:AddClickCall_L(row, function() self:Ask(room) end)
        self.rows[i] = row
    end
    -- The frame the rows appear in, for a run's screenshots.
    print("fishing: rooms listed at frame " .. Time.frameCount)
    -- After the welcome toast has gone: it would take the press while it rises over the rows.
    if visits == 1 and self.rows[1] then Autoplay.Click(self.rows[1], 2.5) end
end

function Lobby.Ask(self, room)
    local question = string.format("Enter %s? Bet %d", room.name, room.bet)
    print("fishing: asking '" .. question .. "'")
    local box = UIMessageBox.Show(question, "Rooms",
        UIMessageBox_OnBtnClick(function()
            self.entering = room
            Net.Enter(room.id)
        end),
        UIMessageBox_OnBtnClick(function() print("fishing: stayed in the lobby") end))
    Autoplay.Click(box.SureButton.gameObject)
end

function Lobby.OnEnter(self, rep)
    self:ShowPlayer()
    local room = self.entering or { name = "room " .. rep.room_id }
    if rep.result ~= Cmd.ENTER_OK then
        local why = refusals[rep.result] or ("The room said no (" .. rep.result .. ").")
        print(string.format("fishing: %s refused: %s", room.name, why))
        UIMessageBox.Show(why, room.name)
        return
    end
    print(string.format("fishing: entered %s, seat %d, %d creatures", room.name, rep.seat, #rep.creatures))
    Net.onRoomList, Net.onEnter = nil, nil
    WindowMgr.Instance:Close(self.behaviour.GUID)
    Lobby.EnterScene(rep)
end

-- Hands the room over to its scene; a package without one leaves again at once.
function Lobby.EnterScene(rep)
    local found, Room = pcall(require, "Fishing/Room")
    if found then return Room.Enter(rep) end
    print("fishing: this package has no room scene; leaving the room")
    Net.onLeave = function(leave)
        print(string.format("fishing: left the room, %s coins", GameUtils.AddThousandSeparator(leave.coins)))
        Lobby.Show()
    end
    Net.Leave()
end

return Lobby
