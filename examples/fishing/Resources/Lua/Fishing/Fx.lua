-- The room's effects: every kChainEvery seconds a lightning bolt (LightningAnim) links the two live creatures
-- nearest to each other for kChainSeconds, and every kDragonEvery seconds the dragon skeleton flies across the
-- view (DragonAnimcontroll steered right, kDragonSeconds from edge to edge), then hides until its next pass.
local M = {}
M.__index = M

local kChainEvery, kChainSeconds = 4, 1.5
local kDragonEvery, kDragonSeconds, kDragonY, kDragonScale = 6, 6, 3.7, 0.7
local kDragonFrom, kDragonTo = -4.2, 4.2

function M.New(parent, creatures)
    local self = setmetatable({ creatures = creatures, elapsed = 0, chainAt = kChainEvery, dragonAt = 3 }, M)
    self.link = ResourceMgr.Instance:LoadGameObject("fx/lightning", "Lightning")
    self.link.transform:SetParent(parent.transform, false)
    self.bolt = self.link.transform:Find("Bolt").gameObject:GetComponent("LightningAnim")
    self.link:SetActive(false)
    self.dragon = ResourceMgr.Instance:LoadGameObject("dragon", "Dragon")
    self.dragon.transform:SetParent(parent.transform, false)
    self.dragon.transform.localScale = Vector3.New(kDragonScale, kDragonScale, 1)
    self.steer = self.dragon:GetComponent("DragonAnimcontroll")
    self.dragon:SetActive(false)
    return self
end

-- The two live creatures nearest to each other, or nil when fewer than two swim.
function M.NearestPair(list)
    local best, a, b
    for i = 1, #list do
        local p = list[i].object.transform.position
        for j = i + 1, #list do
            local q = list[j].object.transform.position
            local d = (p.x - q.x) ^ 2 + (p.y - q.y) ^ 2
            if not best or d < best then best, a, b = d, list[i], list[j] end
        end
    end
    return a, b
end

function M:Chain()
    local a, b = M.NearestPair(self.creatures:Live())
    if not a then return end
    self.link:SetActive(true)
    self.bolt:SetPosition(a.object.transform, b.object.transform)
    self.chainEnds = self.elapsed + kChainSeconds
    self.chained = { a, b }
    print("fishing: lightning between creature " .. a.id .. " and creature " .. b.id)
end

function M:Step(dt)
    self.elapsed = self.elapsed + dt
    local t = self.elapsed
    if self.chainEnds and (t >= self.chainEnds or self.chained[1].diesAt or self.chained[2].diesAt) then
        self.link:SetActive(false)
        self.chainEnds, self.chained = nil, nil
    end
    if t >= self.chainAt then
        self.chainAt = self.chainAt + kChainEvery
        self:Chain()
    end
    if not self.flying and t >= self.dragonAt then
        self.flying = t
        self.dragon:SetActive(true)
        self.steer:setFlyDir(1)
        print("fishing: the dragon flies across")
    end
    if self.flying then
        local k = (t - self.flying) / kDragonSeconds
        if k >= 1 then
            self.flying = nil
            self.dragonAt = t + kDragonEvery
            self.steer:setFlyDir(0)
            self.dragon:SetActive(false)
        else
            GameUtils.SetPosition(self.dragon, kDragonFrom + (kDragonTo - kDragonFrom) * k, kDragonY, 0.5)
        end
    end
end

return M
