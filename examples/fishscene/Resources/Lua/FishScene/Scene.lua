-- Builds the scene from the packed content and steps it once a frame: the rig target drifts (the camera rig
-- follows it), the creatures swim, the gun fires on its schedule. Everything runs on game time, so a run with
-- --fixed-dt repeats exactly.
local Creatures = require("FishScene.Creatures")
local Gun = require("FishScene.Gun")

local M = {}

-- The camera rig follows RigTarget orthographically, half a view height of 5 units.
local kViewSize = 5
local kOrthographic = 1

local function Drift(target, t)
    GameUtils.SetPosition(target, 0.25 * math.sin(0.4 * t), 0.15 * math.sin(0.3 * t), 0)
end

function M.Start()
    local scene = ResourceMgr.Instance:LoadGameObject("sea", "FishScene")
    if scene == nil then
        print("fishscene: no FishScene; pack examples/fishscene/content first")
        return
    end
    local target = scene.transform:Find("RigTarget").gameObject
    local rig = scene.transform:Find("Rig").gameObject:GetComponent("EntityCamera")
    rig:SetCameraData(target, 0, kOrthographic, 0, 0, kViewSize)
    local camera = rig.Camera

    local creatures = Creatures.New()
    local gun = Gun.New(scene, camera, rig, creatures)

    local elapsed = 0
    local previous = Update
    function Update(deltaTime)
        if previous then previous(deltaTime) end
        elapsed = elapsed + deltaTime
        Drift(target, elapsed)
        creatures:Swim(elapsed)
        gun:Step(elapsed, deltaTime)
    end
end

return M
