-- The right half of the view (x > 0): a player figure that SpineSkinControll dresses (hair, weapon and cloak
-- change every 2 seconds, and SpineAnimPlayer switches it between "idle" and "attack"), and below it a dragon
-- under DragonAnimcontroll that this script steers: idle (walk / walk2) for 3 s, left for 2 s, right for 2 s,
-- idle again, every 8 s. Each change is printed ("figure: ...", "dragon: ...").
local SceneSetup = require("Scenes.SceneSetup")

local M = {}

local kHairs = { "hair1", "hair2" }
local kWeapons = { "weapon1", "weapon2" }
-- One dressing every 2 s, then round again.
local kDressings = {
    { hair = 1, weapon = 1, cloak = 1, anim = "idle" },
    { hair = 2, weapon = 2, cloak = 2, anim = "attack" },
    { hair = 2, weapon = 1, cloak = 1, anim = "idle" },
    { hair = 1, weapon = 2, cloak = 2, anim = "attack" },
}
-- The dragon's course over 8 s: from `at` seconds on, fly `dir` (-1 left, 1 right, 0 idle).
local kCourse = { { at = 0, dir = 0, say = "idle" }, { at = 3, dir = -1, say = "flying left" },
                  { at = 5, dir = 1, say = "flying right" }, { at = 7, dir = 0, say = "idle" } }

local function Dress(skins, player, d)
    skins:setHairIndex(d.hair)
    skins:setWeaponIndex(d.weapon)
    skins:setCloakIndex(d.cloak)
    skins:updateSkins()
    player:SetAnimation(0, d.anim, true)
    print(string.format("figure: %s + %s, cloak %d, %s", kHairs[d.hair], kWeapons[d.weapon], d.cloak, d.anim))
end

function M.Start()
    SceneSetup.EnsureCamera()
    local hero = ResourceMgr.Instance:LoadGameObject("figure", "Hero")
    local dragon = ResourceMgr.Instance:LoadGameObject("dragon", "Dragon")
    if not hero or not dragon then
        print("figure: the figure or dragon bundle is missing; pack examples/animation/content first")
        return
    end
    GameUtils.SetPosition(hero, 1.4, 2.0, 0)
    GameUtils.SetPosition(dragon, 1.45, -2.2, 0)

    local skins = hero:GetComponent("SpineSkinControll")
    local player = hero:GetComponent("SpineAnimPlayer")
    for _, name in ipairs(kHairs) do skins:addManHairSkins(name) end
    for _, name in ipairs(kWeapons) do skins:addWeaponSkins(name) end
    skins:setActorSex(1)
    local steer = dragon:GetComponent("DragonAnimcontroll")

    local elapsed, dressing, leg = 0, 0, 0
    local function Tick(dt)
        local nextDressing = math.floor(elapsed / 2) % #kDressings + 1
        if nextDressing ~= dressing then
            dressing = nextDressing
            Dress(skins, player, kDressings[dressing])
        end
        local t = elapsed % 8
        local nextLeg = 1
        for i, l in ipairs(kCourse) do if t >= l.at then nextLeg = i end end
        if nextLeg ~= leg then
            leg = nextLeg
            steer:setFlyDir(kCourse[leg].dir)
            print("dragon: " .. kCourse[leg].say)
        end
        elapsed = elapsed + dt
    end
    Tick(0)
    SceneSetup.OnUpdate(Tick)
end

return M
