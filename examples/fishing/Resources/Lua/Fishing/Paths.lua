-- The eight paths a creature swims on, chosen by the server's path index (0..7): each a figure-of-eight
-- x = cx + ax sin(wt + p), y = cy + ay sin(2wt + p) inside the view (x within +-2.8, y above the gun). The same
-- index and time always give the same place, so every client shows a creature where the others do.
local M = {}

local kPaths = {
    [0] = { cx = -1.1, cy = 3.4, ax = 1.2, ay = 0.4, w = 0.50, p = 0.0 },
    { cx = 1.0, cy = 2.5, ax = 1.3, ay = 0.5, w = 0.42, p = 2.0 },
    { cx = -0.9, cy = 1.3, ax = 1.5, ay = 0.5, w = 0.36, p = 4.0 },
    { cx = 1.0, cy = 0.2, ax = 1.4, ay = 0.4, w = 0.47, p = 1.0 },
    { cx = -1.0, cy = -1.0, ax = 1.3, ay = 0.5, w = 0.40, p = 3.0 },
    { cx = 0.9, cy = -2.1, ax = 1.4, ay = 0.4, w = 0.52, p = 5.0 },
    { cx = 0.0, cy = 1.8, ax = 1.9, ay = 1.0, w = 0.30, p = 0.5 },
    { cx = 0.0, cy = -0.8, ax = 1.9, ay = 0.9, w = 0.33, p = 2.5 },
}

M.kCount = 8

-- Where a creature on path `index` is after `t` seconds, and whether it swims towards +x there.
function M.At(index, t)
    local p = kPaths[index % M.kCount] or kPaths[0]
    local a = p.w * t + p.p
    return p.cx + p.ax * math.sin(a), p.cy + p.ay * math.sin(2 * a), math.cos(a) > 0
end

return M
