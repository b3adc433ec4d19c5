-- The room's creatures: copies of the fish template (its Animator driven by MonsterAnimcontroll), one per creature
-- the server announces, swimming on the path it names, looking like its kind (tint and size), with an EntityFlash
-- outline drawn faintly by its Outline line. A caught creature plays its death and is removed kDyingSeconds later.
local Paths = require("Fishing/Paths")

local M = {}
M.__index = M

-- Kinds 1..5: tint of body, tail and fin, and size (a module of its own, so an update can change a kind's look).
local kKinds = require("Fishing/CreatureKinds")
-- The outline: forward/back at +-kHeight along the body, top/bottom at +-kRadius (before the kind's scale).
local kHeight, kRadius = 1.15, 0.45
local kDyingSeconds = 1.0

local function DrawOutline(fish)
    local line = fish.transform:Find("Outline").gameObject:GetComponent("LineRenderer")
    local points = { { kHeight, 0 }, { 0, -kRadius }, { -kHeight, 0 }, { 0, kRadius }, { kHeight, 0 } }
    line.positionCount = #points
    for i, p in ipairs(points) do line:SetPosition(i - 1, Vector3.New(p[1], p[2], 0)) end
end

function M.New(parent)
    return setmetatable({ parent = parent, byId = {}, order = {}, block = MaterialPropertyBlock.New() }, M)
end

-- "minnow, sunfish, ...": the kinds' names in kind order, as this content has them.
function M.KindNames()
    local names = {}
    for i, k in ipairs(kKinds) do names[i] = k.name or ("kind " .. i) end
    return table.concat(names, ", ")
end

function M.KindOf(kind)
    return kKinds[kind] or kKinds[1]
end

-- c: { id, kind, path, reward } as the server sends it.
function M:Add(c, now)
    if self.byId[c.id] then
        print("fishing: creature " .. c.id .. " announced twice; the second is ignored")
        return
    end
    local fish = ResourceMgr.Instance:LoadGameObject("creatures", "Fish")
    fish.name = "Creature " .. c.id
    fish.transform:SetParent(self.parent.transform, false)
    local look = M.KindOf(c.kind)
    local flash = fish:GetComponent("EntityFlash")
    flash:OnCreateBorder(kHeight, kRadius)
    DrawOutline(fish)
    local monster = fish:GetComponent("MonsterAnimcontroll")
    monster:Init()
    local body = fish:GetComponent("MeshRenderer")
    local colour = Color.New(look.tint[1], look.tint[2], look.tint[3], 1)
    body:GetPropertyBlock(self.block)
    self.block:SetColor("_Color", colour)
    body:SetPropertyBlock(self.block)
    for _, name in ipairs({ "Tail", "Fin" }) do
        fish.transform:Find(name).gameObject:GetComponent("SpriteRenderer").color = colour
    end
    local entry = { id = c.id, kind = c.kind, path = c.path, reward = c.reward, object = fish, flash = flash,
                    monster = monster, scale = look.scale, born = now, phase = (c.id * 1.7) % 6.28 }
    self.byId[c.id] = entry
    self.order[#self.order + 1] = entry
    self:Place(entry, now)
    print("fishing: creature " .. c.id .. " (kind " .. c.kind .. ") swims in on path " .. c.path)
end

function M:Place(c, now)
    local x, y, right = Paths.At(c.path, now - c.born + c.phase)
    GameUtils.SetPosition(c.object, x, y, 0)
    -- The art faces -x: mirrored while it swims towards +x.
    c.object.transform.localScale = Vector3.New(right and -c.scale or c.scale, c.scale, 1)
end

-- Live creatures swim; dying ones stay where they died until they are removed.
function M:Step(now)
    local kept = {}
    for _, c in ipairs(self.order) do
        if c.diesAt then
            if now >= c.diesAt then
                SceneObject.Destroy(c.object)
                self.byId[c.id] = nil
                print("fishing: creature " .. c.id .. " removed")
            else
                kept[#kept + 1] = c
            end
        else
            self:Place(c, now)
            kept[#kept + 1] = c
        end
    end
    self.order = kept
end

function M:Die(id, now)
    local c = self.byId[id]
    if not c or c.diesAt then return nil end
    c.monster:setDie(true)
    c.diesAt = now + kDyingSeconds
    return c
end

-- The live creatures (not dying), in the order they came.
function M:Live()
    local list = {}
    for _, c in ipairs(self.order) do
        if not c.diesAt then list[#list + 1] = c end
    end
    return list
end

function M:Get(id)
    return self.byId[id]
end

return M
