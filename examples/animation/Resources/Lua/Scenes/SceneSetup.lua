-- What the example's scenes share: the one camera they are drawn by and the per-frame call they chain into.
local M = {}

-- The orthographic camera over the whole view; the first scene to start makes it.
function M.EnsureCamera()
    if Camera.main ~= nil then return end
    local cam = SceneObject.New("Main Camera")
    local camera = cam:AddComponent("Camera")
    camera.orthographic = true
    camera.orthographicSize = 5
    camera.clearFlags = 2
    camera.backgroundColor = Color.New(0.10, 0.22, 0.36, 1)
    GameUtils.SetPosition(cam, 0, 0, -10)
end

-- Runs tick(deltaTime) every frame after whatever Update was already set, so every scene's work goes on.
function M.OnUpdate(tick)
    local previous = Update
    function Update(deltaTime)
        if previous then previous(deltaTime) end
        tick(deltaTime)
    end
end

return M
