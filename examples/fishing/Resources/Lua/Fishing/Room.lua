-- The room's fish scene, entered from the lobby with the server's EnterRoomRep: the camera rig over a scrolling sea
-- and a seabed, the creatures the server names (and later spawns) on their paths, the gun, the lightning chain, the
-- dragon, the coin counter and the leave button. Shots the gun's geometry sees touch a creature go to the server
-- as FireReq targets; the FireRep decides: a catch flashes the creature, shakes the camera, kills and removes it
-- and floats its reward; a miss only flashes it. The coins shown are always the server's.
local Net = require("Net/FishingNet")
local Creatures = require("Fishing/Creatures")
local Gun = require("Fishing/Gun")
local Fx = require("Fishing/Fx")
local Hud = require("Fishing/Hud")
local Autoplay = require("Fishing/Autoplay")
local Figures = require("Utils/Figures")

local M = {}

local kViewSize = 5
local kOrthographic = 1
local kShake = 0.35 -- orthographic: the view size trembles by up to this much

local room -- the room entered, nil outside one

local function Drift(target, t)
    GameUtils.SetPosition(target, 0.25 * math.sin(0.4 * t), 0.15 * math.sin(0.3 * t), 0)
end

local Room = {}
Room.__index = Room

function Room:Tick(dt)
    self.frames:Frame()
    self.elapsed = self.elapsed + dt
    Drift(self.target, self.elapsed)
    self.creatures:Step(self.elapsed)
    self.gun:Step(dt)
    self.fx:Step(dt)
    self.hud:Step(dt)
    if self.autoplay then self.autoplay:Step(dt) end
end

-- A live creature's screen point, for the scripted player: the first in the fishing area, in arrival order.
function Room:Target()
    for _, c in ipairs(self.creatures:Live()) do
        if c.flash:CalculateFishingArea(self.camera) then
            local p = self.camera:WorldToScreenPoint(c.object.transform.position)
            if p.y > 200 then return { x = p.x, y = p.y, id = c.id } end
        end
    end
end

function Room:OnShot(bullet, angle, creature)
    local target = creature and creature.id or 0
    if creature then
        self.pending[bullet] = creature.id
        print("fishing: shot " .. bullet .. " hit creature " .. creature.id .. " (kind " .. creature.kind .. ")")
    else
        print("fishing: shot " .. bullet .. " missed")
    end
    Net.Fire(bullet, angle, target)
end

function Room:OnFire(rep)
    self.pending[rep.bullet] = nil
    if rep.coins then self.coins = rep.coins end
    self.hud:SetCoins(self.coins)
    local c = rep.target and self.creatures:Get(rep.target)
    if rep.result == 1 and c then
        c.flash:OnFlashRedColor()
        self.rig:Shake(0, 0, kShake)
        local p = self.camera:WorldToScreenPoint(c.object.transform.position)
        self.creatures:Die(c.id, self.elapsed)
        self.hud:Float(rep.reward, p.x, p.y)
        AudioManager.Instance:PlayOneShot("Fx/SfxCatch", 1)
        print("fishing: shot " .. rep.bullet .. " caught creature " .. c.id .. ", +" ..
              GameUtils.ToMoneyString(rep.reward) .. ", " .. GameUtils.ToMoneyString(self.coins) .. " coins")
    elseif rep.result == 0 then
        if c and not c.diesAt then c.flash:OnFlashRedColor() end
        print("fishing: shot " .. rep.bullet .. " missed, " .. GameUtils.ToMoneyString(self.coins) .. " coins")
    elseif rep.result == 4 and c then
        -- The server has no such creature any more (another seat caught it): it leaves this screen too.
        self.creatures:Die(c.id, self.elapsed)
        print("fishing: shot " .. rep.bullet .. " found creature " .. c.id .. " gone, " ..
              GameUtils.ToMoneyString(self.coins) .. " coins")
    else
        print("fishing: shot " .. rep.bullet .. " refused by the server (result " .. tostring(rep.result) .. ")")
    end
end

function Room:OnSpawn(spawn)
    for _, c in ipairs(spawn.creatures or {}) do self.creatures:Add(c, self.elapsed) end
end

function Room:Destroy()
    self.gun:Destroy()
    self.hud:Destroy()
    SceneObject.Destroy(self.scene)
end

-- rep: the decoded EnterRoomRep (room_id, seat, coins, creatures = { {id, kind, path, reward}, ... }).
function M.Enter(rep)
    if room then M.Close() end
    local scene = ResourceMgr.Instance:LoadGameObject("scene", "Room")
    if scene == nil then
        print("fishing: no Room scene; pack examples/fishing/content first")
        return
    end
    local self = setmetatable({ scene = scene, elapsed = 0, pending = {}, coins = rep.coins or 0,
                                frames = Figures.Frames() }, Room)
    self.target = scene.transform:Find("RigTarget").gameObject
    self.rig = scene.transform:Find("Rig").gameObject:GetComponent("EntityCamera")
    self.rig:SetCameraData(self.target, 0, kOrthographic, 0, 0, kViewSize)
    self.camera = self.rig.Camera
    self.creatures = Creatures.New(scene)
    for _, c in ipairs(rep.creatures or {}) do self.creatures:Add(c, 0) end
    self.gun = Gun.New(scene, self.camera, self.creatures, function(...) self:OnShot(...) end)
    self.fx = Fx.New(scene, self.creatures)
    self.hud = Hud.New({
        aim = function(x, y) self.gun:Aim(x, y) end,
        fire = function(x, y) self.gun:Fire(x, y) end,
        leave = function() M.Leave() end,
    })
    self.hud:SetCoins(self.coins)
    if os.getenv("FISHING_AUTOPLAY") == "1" then self.autoplay = Autoplay.New(self) end
    Net.onFire = function(r) if room == self then self:OnFire(r) end end
    Net.onSpawn = function(s) if room == self then self:OnSpawn(s) end end
    Net.onLeave = function(r) M.OnLeave(r) end
    room = self
    print("fishing: room " .. tostring(rep.room_id) .. " scene, seat " .. tostring(rep.seat) .. ", " ..
          #(rep.creatures or {}) .. " creatures, " .. GameUtils.ToMoneyString(self.coins) .. " coins")
    print("fishing: creature kinds: " .. Creatures.KindNames())
end

-- Asks the server to leave; the scene closes on its answer.
function M.Leave()
    if not room or room.leaving then return end
    room.leaving = true
    print("fishing: leaving the room")
    Net.Leave()
end

-- Tears the scene down without asking the server.
function M.Close()
    if not room then return end
    room.frames:Report("fish scene")
    room:Destroy()
    room = nil
end

function M.OnLeave(rep)
    M.Close()
    print("fishing: left the room, " .. GameUtils.ToMoneyString(rep.coins or 0) .. " coins")
    require("UI/Lobby").Show()
end

function M.Current()
    return room
end

-- One frame of the room, chained after whatever Update was there when this module loaded.
local previous = Update
function Update(deltaTime)
    if previous then previous(deltaTime) end
    if room then room:Tick(deltaTime) end
end

return M
