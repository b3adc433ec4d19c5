-- The creatures: copies of the fish template, each on its own figure-of-eight curve
-- (x = cx + ax sin(wt + p), y = cy + ay sin(2wt + p)), facing the way it swims, with its EntityFlash outline
-- (a rhombus) drawn faintly by the Outline child's line. Creatures 1 and 2 are linked by a lightning bolt. The
-- model eel swims with them, last in the list.
local Eel = require("FishScene.Eel")
local Outline = require("FishScene.Outline")

local M = {}
M.__index = M

local kPaths = {
    { cx = -0.9, cy = 2.6, ax = 1.2, ay = 0.5, w = 0.50, p = 0.0, scale = 0.85, tint = { 1.0, 1.0, 1.0 } },
    { cx = 0.9, cy = 1.2, ax = 1.1, ay = 0.6, w = 0.42, p = 2.0, scale = 1.0, tint = { 1.0, 0.95, 0.6 } },
    { cx = -0.3, cy = -0.4, ax = 1.5, ay = 0.5, w = 0.36, p = 4.0, scale = 1.1, tint = { 0.85, 0.95, 1.0 } },
    { cx = 0.6, cy = -2.0, ax = 1.3, ay = 0.4, w = 0.47, p = 1.0, scale = 0.75, tint = { 0.8, 0.9, 1.0 } },
}
-- The outline: forward/back at +-kHeight along the body, top/bottom at +-kRadius.
local kHeight, kRadius = 1.15, 0.45

function M.New()
    local self = setmetatable({ list = {}, block = MaterialPropertyBlock.New() }, M)
    for i, path in ipairs(kPaths) do
        local fish = ResourceMgr.Instance:LoadGameObject("creature", "Fish")
        fish.name = "Creature " .. i
        local flash = fish:GetComponent("EntityFlash")
        flash:OnCreateBorder(kHeight, kRadius)
        Outline.Draw(fish, kHeight, kRadius)
        self.list[i] = {
            object = fish,
            flash = flash,
            path = path,
            body = fish:GetComponent("MeshRenderer"),
        }
        M.Colour(self.list[i], self.block)
    end
    self.eel = Eel.New()
    self.list[#self.list + 1] = self.eel
    self:Swim(0)
    local link = ResourceMgr.Instance:LoadGameObject("fx/lightning", "Lightning")
    self.bolt = link.transform:Find("Bolt").gameObject:GetComponent("LightningAnim")
    self.bolt:SetPosition(self.list[1].object.transform, self.list[2].object.transform)
    return self
end

function M:Swim(t)
    for _, c in ipairs(self.list) do
        if c.Swim then
            c:Swim(t)
        else
            M.SwimFish(c, t)
        end
    end
end

function M.SwimFish(c, t)
    local p = c.path
    local x = p.cx + p.ax * math.sin(p.w * t + p.p)
    local y = p.cy + p.ay * math.sin(2 * p.w * t + p.p)
    GameUtils.SetPosition(c.object, x, y, 0)
    -- The art faces -x: mirrored while it swims towards +x.
    local right = math.cos(p.w * t + p.p) > 0
    c.object.transform.localScale = Vector3.New(right and -p.scale or p.scale, p.scale, 1)
end

-- Each creature's own colour, in its body's property block and its tail's and fin's sprite colour; the hit
-- tint EntityFlash writes ("_Tex_Color") multiplies over it when drawn.
function M.Colour(c, block)
    local t = c.path.tint
    local colour = Color.New(t[1], t[2], t[3], 1)
    c.body:GetPropertyBlock(block)
    block:SetColor("_Color", colour)
    c.body:SetPropertyBlock(block)
    for _, name in ipairs({ "Tail", "Fin" }) do
        c.object.transform:Find(name).gameObject:GetComponent("SpriteRenderer").color = colour
    end
end

-- The hit tint as the renderers' blocks hold it ("_Tex_Color"; white before the first hit).
function M:TintOf(c)
    c.body:GetPropertyBlock(self.block)
    local tint = self.block:GetColor("_Tex_Color")
    if tint.a == 0 then return Color.New(1, 1, 1, 1) end
    return tint
end

return M
