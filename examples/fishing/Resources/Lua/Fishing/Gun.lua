-- The gun on the seabed at the bottom of the view. The player aims it by pointer (a press turns the barrel
-- towards the place, the release fires there). Each shot flies straight, bounces off the screen's edges (the
-- screen rectangle as an outline for getPolygonReflection) and ends at the first live creature whose outline
-- holds it (PolygonIsContainPoint), after kMaxBounces bounces or after kLife seconds. An ended shot is reported
-- through onShot(bullet, angle, creature or nil), which sends it to the server as a FireReq.
local M = {}
M.__index = M

local kSpeed, kLife, kMaxBounces = 9, 3.0, 4
local kMinAngle, kMaxAngle = 10, 170

local function Flat(v) return Vector3.New(v.x, v.y, 0) end

function M.New(scene, camera, creatures, onShot)
    local self = setmetatable({ camera = camera, creatures = creatures, onShot = onShot, shots = {}, fired = 0,
                                angle = 90 }, M)
    self.turret = scene.transform:Find("Turret")
    self.barrel = scene.transform:Find("Turret/Barrel")
    self.proto = scene.transform:Find("Shot").gameObject
    self.parent = scene
    -- The list form of the reflection needs no outline of its own; this one only answers it.
    self.edges = SceneObject.New("ScreenEdges"):AddComponent("EntityFlash")
    self.edges.gameObject.transform:SetParent(scene.transform, false)
    -- The gun stands on the seabed's height 1.5 units behind its front edge (z = 2.5).
    local seabed = scene:GetComponent("SceneData")
    local ground = seabed.Terrain.transform.position.y + seabed:GetHeight(0, 2.5)
    GameUtils.SetPosition(self.turret.gameObject, 0, ground, -0.1)
    return self
end

-- The angle (degrees from +x) from the barrel's foot to a screen point, kept pointing upwards.
function M:AngleTo(x, y)
    local foot = self.camera:WorldToScreenPoint(self.barrel.position)
    local angle = math.deg(math.atan2(y - foot.y, x - foot.x))
    if angle < -90 then angle = 180 end
    return math.max(kMinAngle, math.min(kMaxAngle, angle))
end

function M:Aim(x, y)
    self.angle = self:AngleTo(x, y)
    self.barrel.localEulerAngles = Vector3.New(0, 0, self.angle - 90)
end

function M:Fire(x, y)
    self:Aim(x, y)
    self.fired = self.fired + 1
    local muzzle = self.barrel:TransformPoint(Vector3.New(0, 0.6, 0))
    local rad = math.rad(self.angle)
    local object = SceneObject.Instantiate(self.proto, self.parent)
    object.name = "Shot " .. self.fired
    object:SetActive(true)
    local s = { n = self.fired, angle = self.angle, object = object, x = muzzle.x, y = muzzle.y,
                dx = math.cos(rad), dy = math.sin(rad), age = 0, bounces = 0 }
    GameUtils.SetPosition(object, s.x, s.y, -0.2)
    self.shots[#self.shots + 1] = s
    AudioManager.Instance:PlayOneShot("Fx/SfxShot", 1)
    print(string.format("fishing: shot %d fired at %d degrees", s.n, math.floor(s.angle + 0.5)))
    return s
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
        else
            -- Through a corner exactly: no edge is properly crossed, so it goes straight back.
            s.dx, s.dy = -s.dx, -s.dy
        end
        s.bounces = s.bounces + 1
    end
    s.x, s.y = nx, ny
    GameUtils.SetPosition(s.object, s.x, s.y, -0.2)
end

-- The first live creature in the fishing area whose outline holds the shot.
function M:Touched(s)
    for _, c in ipairs(self.creatures:Live()) do
        if c.flash:CalculateFishingArea(self.camera) and c.flash:PolygonIsContainPoint(s.object, self.camera) then
            return c
        end
    end
end

function M:Step(dt)
    local flying = {}
    for _, s in ipairs(self.shots) do
        s.age = s.age + dt
        self:Move(s, dt)
        local c = self:Touched(s)
        if c or s.bounces > kMaxBounces or s.age >= kLife then
            SceneObject.Destroy(s.object)
            self.onShot(s.n, s.angle, c)
        else
            flying[#flying + 1] = s
        end
    end
    self.shots = flying
end

function M:Flying()
    return #self.shots
end

function M:Destroy()
    for _, s in ipairs(self.shots) do SceneObject.Destroy(s.object) end
    self.shots = {}
end

return M
