-- The model creature: an eel imported from content/Eel/Eel.gltf, as an artist's export arrives. Its template
-- (the node tree with the skinned Body and the Spine0..2 bones) is instantiated, its imported "Sway" clip loops
-- on an Animation, and it swims back and forth along the top of the sea with its EntityFlash outline drawn like
-- the fish's. A hit flashes it (the hit tint, and its skin's "_Color" through TweenMaterialColor); every
-- kFreezeEvery-th hit freezes it instead: it stops swimming and swaying, ice blue, for kFreezeSeconds.
local Outline = require("FishScene.Outline")

local M = {}
M.__index = M

local kPath = { cx = 0.2, cy = 3.9, ax = 1.5, ay = 0.2, w = 0.33, p = 0.5 }
-- The outline: nose/tail at +-kHeight, back/belly at +-kRadius.
local kHeight, kRadius = 1.3, 0.3
local kFlash = { r = 1.0, g = 0.35, b = 0.3, seconds = 0.25 }
local kFreezeEvery, kFreezeSeconds = 2, 1.5
local kLoop = 1 -- the Loop wrap mode

local function Round(v) return string.format("%.2f", v) end

function M.New()
    local eel = ResourceMgr.Instance:LoadGameObject("eel", "Eel")
    local self = setmetatable({ object = eel, hits = 0, swum = 0, last = nil, frozen = 0 }, M)
    -- The clip is imported to play once; the eel sways for good.
    local clip = ResourceMgr.Instance:LoadUObject("eel", "Eel/Sway")
    clip.wrapMode = kLoop
    self.anim = eel:AddComponent("Animation")
    self.anim:AddClip(clip, "Sway")
    self.anim:Play("Sway")
    self.flash = eel:AddComponent("EntityFlash")
    self.flash:OnCreateBorder(kHeight, kRadius)
    self.tween = eel:AddComponent("TweenMaterialColor")
    self.body = eel.transform:Find("Body").gameObject:GetComponent("SkinnedMeshRenderer")
    Outline.Draw(eel, kHeight, kRadius)
    self:Swim(0)
    return self
end

-- The eel keeps its own swimming time, which stands still while it is frozen.
function M:Swim(t)
    local dt = self.last and t - self.last or 0
    self.last = t
    if self.frozen > 0 then
        self.frozen = self.frozen - dt
        if self.frozen <= 0 then self:Thaw() end
    else
        self.swum = self.swum + dt
    end
    local p, s = kPath, self.swum
    GameUtils.SetPosition(self.object, p.cx + p.ax * math.sin(p.w * s + p.p), p.cy + p.ay * math.sin(2 * p.w * s), 0)
    -- The model's nose is at -x: mirrored while it swims towards +x.
    local right = math.cos(p.w * s + p.p) > 0
    self.object.transform.localScale = Vector3.New(right and -1 or 1, 1, 1)
end

function M:OnHit()
    self.hits = self.hits + 1
    if self.frozen > 0 then return end
    if self.hits % kFreezeEvery == 0 then
        self.frozen = kFreezeSeconds
        self.flash:OnFlashFreeze(true)
        self.anim:GetState("Sway").speed = 0
        print("fishscene: Eel freezes for " .. Round(kFreezeSeconds) .. " s")
        return
    end
    self.flash:OnFlashRedColor()
    self.tween:Init("_Color", kFlash.r, kFlash.g, kFlash.b, kFlash.seconds)
    print("fishscene: Eel flashes, its skin's _Color to (" .. Round(kFlash.r) .. ", " .. Round(kFlash.g) .. ", " ..
          Round(kFlash.b) .. ") and back in " .. Round(2 * kFlash.seconds) .. " s")
end

function M:Thaw()
    self.frozen = 0
    self.flash:OnFlashFreeze(false)
    self.anim:GetState("Sway").speed = 1
    print("fishscene: Eel thaws")
end

return M
