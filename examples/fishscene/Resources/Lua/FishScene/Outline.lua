-- A creature's EntityFlash outline (the rhombus OnCreateBorder(height, radius) makes: forward/back at
-- +-height along the body, top/bottom at +-radius) drawn faintly by a line on its "Outline" child, made here
-- when the creature's template has none.
local M = {}

local kWidth = 0.035
local kColour = { 0.75, 0.95, 1, 0.45 }

local function OutlineLine(creature)
    local child = creature.transform:Find("Outline")
    if child then return child.gameObject:GetComponent("LineRenderer") end
    local object = SceneObject.New("Outline")
    object.transform:SetParent(creature.transform, false)
    object.transform.localPosition = Vector3.New(0, 0, -0.05)
    local line = object:AddComponent("LineRenderer")
    line.useWorldSpace = false
    line.startWidth, line.endWidth = kWidth, kWidth
    local c = Color.New(kColour[1], kColour[2], kColour[3], kColour[4])
    line.startColor, line.endColor = c, c
    return line
end

function M.Draw(creature, height, radius)
    local line = OutlineLine(creature)
    local points = { { height, 0 }, { 0, -radius }, { -height, 0 }, { 0, radius }, { height, 0 } }
    line.positionCount = #points
    for i, p in ipairs(points) do line:SetPosition(i - 1, Vector3.New(p[1], p[2], 0)) end
end

return M
