-- The gun on the seabed: it fires a shot on each entry of its schedule, aimed at that entry's angle. A shot
-- flies straight, bounces off the screen's edges (the screen rectangle as an outline for getPolygonReflection),
-- and ends when it hits a creature in the fishing area (PolygonIsContainPoint on the creature's outline: the
-- creature flashes and the camera shakes), after kMaxBounces bounces or after kLife seconds.
-- It prints one line per event and a summary once the last shot has ended.
local M = {}
M.__index = M

local kSchedule = { { at = 0.5, angle = 20 }, { at = 2.3, angle = 140 }, { at = 4.1, angle = 40 },
                    { at = 5.9, angle = 165 }, { at = 9.6, angle = 25 }, { at = 10.6, angle = 140 } }
local kSpeed, kLife, kMaxBounces = 7, 3.5, 4
local kShake = 0.35 -- orthographic: the view size trembles by up to this much

local function Round(v) return string.format("%.2f", v) end
local function Flat(v) return Vector3.New(v.x, v.y, 0) end

function M.New(scene, camera, rig, creatures)
    local self = setmetatable({ camera = camera, rig = rig, creatures = creatures, next = 1,
                                fired = 0, bounces = 0, hits = 0, done = false }, M)
    self.turret = scene.transform:Find("Turret")
    self.barrel = scene.transform:Find("Turret/Barrel")
    self.shot = scene.transform:Find("Shot").gameObject
    self.shot:SetActive(false)
    -- The list form of the reflection needs no outline of its own; this one only answers it.
    self.edges = SceneObject.New("ScreenEdges"):AddComponent("EntityFlash")
    -- The gun stands on the seabed's height 1.5 units behind its front edge (z = 2.5).
    local seabed = scene:GetComponent("SceneData")
    local ground = seabed.Terrain.transform.position.y + seabed:GetHeight(0, 2.5)
    GameUtils.SetPosition(self.turret.gameObject, 0, ground, -0.1)
    print("fishscene: the gun stands on the seabed at y = " .. Round(ground))
    return self
end

function M:Fire(n, angle)
    self.barrel.localEulerAngles = Vector3.New(0, 0, angle - 90)
    local muzzle = self.barrel:TransformPoint(Vector3.New(0, 0.6, 0))
    local rad = math.rad(angle)
    self.flying = { n = n, x = muzzle.x, y = muzzle.y, dx = math.cos(rad), dy = math.sin(rad), age = 0, bounces = 0 }
    self.fired = self.fired + 1
    self.shot:SetActive(true)
    GameUtils.SetPosition(self.shot, muzzle.x, muzzle.y, -0.2)
    print("fishscene: shot " .. n .. " fired at " .. angle .. " degrees")
end

-- Where along a -> b (0..1) it leaves lo..hi on one axis; 1 when it stays inside.
local function Leaves(a, b, lo, hi)
    if b < lo then return (lo - a) / (b - a) end
    if b > hi then return (hi - a) / (b - a) end
    return 1
end

-- Moves the shot one step; off the screen it bounces at the edge it crosses.
function M:Move(s, dt)
    local cam = self.camera
    local nx, ny = s.x + s.dx * kSpeed * dt, s.y + s.dy * kSpeed * dt
    local a = Flat(cam:WorldToScreenPoint(Vector3.New(s.x, s.y, 0)))
    local b = Flat(cam:WorldToScreenPoint(Vector3.New(nx, ny, 0)))
    local w, h = cam.pixelWidth, cam.pixelHeight
    local t = math.min(Leaves(a.x, b.x, 0, w), Leaves(a.y, b.y, 0, h))
    if t < 1 then
        local screen = { Vector3.New(0, 0, 0), Vector3.New(w, 0, 0), Vector3.New(w, h, 0), Vector3.New(0, h, 0) }
        local r = self.edges:getPolygonReflection(a, b, 0, screen)
        nx, ny = s.x + (nx - s.x) * t, s.y + (ny - s.y) * t
        if r.x ~= 0 or r.y ~= 0 then
            -- The orthographic view is unrotated: screen directions are world directions.
            local len = math.sqrt(r.x * r.x + r.y * r.y)
            s.dx, s.dy = r.x / len, r.y / len
            s.bounces = s.bounces + 1
            self.bounces = self.bounces + 1
            print("fishscene: shot " .. s.n .. " bounced at (" .. Round(nx) .. ", " .. Round(ny) .. ")")
        else
            -- Through a corner exactly: no edge is properly crossed, so it goes straight back.
            s.dx, s.dy = -s.dx, -s.dy
        end
    end
    s.x, s.y = nx, ny
    GameUtils.SetPosition(self.shot, s.x, s.y, -0.2)
end

-- The first creature in the fishing area whose outline holds the shot.
function M:Hit()
    for _, c in ipairs(self.creatures.list) do
        if c.flash:CalculateFishingArea(self.camera) and c.flash:PolygonIsContainPoint(self.shot, self.camera) then
            return c
        end
    end
end

-- The shot stays in sight for the frame it ends in, so that frame shows where it hit.
function M:End(s, why)
    if why then print("fishscene: shot " .. s.n .. " " .. why) end
    self.flying = nil
    self.ended = true
end

function M:Step(elapsed, dt)
    if self.ended then
        self.shot:SetActive(false)
        self.ended = false
    end
    local entry = kSchedule[self.next]
    if not self.flying and entry and elapsed >= entry.at then
        self:Fire(self.next, entry.angle)
        self.next = self.next + 1
    end
    local s = self.flying
    if s then
        s.age = s.age + dt
        self:Move(s, dt)
        local c = self:Hit()
        if c then
            self.hits = self.hits + 1
            print("fishscene: shot " .. s.n .. " hit " .. c.object.name .. " at (" .. Round(s.x) .. ", " ..
                  Round(s.y) .. ")")
            self.rig:Shake(0, 0, kShake)
            if c.OnHit then
                c:OnHit()
            else
                c.flash:OnFlashRedColor()
                local tint = self.creatures:TintOf(c)
                print("fishscene: " .. c.object.name .. " flashes (" .. Round(tint.r) .. ", " .. Round(tint.g) ..
                      ", " .. Round(tint.b) .. ")")
            end
            self:End(s)
        elseif s.bounces > kMaxBounces then
            self:End(s, "spent after " .. s.bounces .. " bounces")
        elseif s.age >= kLife then
            self:End(s, "faded after " .. s.bounces .. " bounces")
        end
    end
    if not self.done and not self.flying and self.next > #kSchedule then
        self.done = true
        print("fishscene: " .. self.fired .. " shots, " .. self.bounces .. " bounces, " .. self.hits .. " hits")
    end
end

return M
