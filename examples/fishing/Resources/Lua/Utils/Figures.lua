-- The figures a run prints: how long the update took, the login round trip and the frame time in the fish scene.
-- Wall times come from socket.core's gettime (seconds since the epoch, sub-millisecond); the frame's work from
-- os.clock (the process's processor time), which does not count the time a paced frame waits.
local now = require("socket.core").gettime

local Figures = { now = now }

-- The update runs in the script state Main started; the game in a fresh one. The start time crosses over in
-- a small file beside the download folder, which a first run's update wipes.
local function StampFile()
    return ResourceMgr.DataPath .. "../update-started.txt"
end

function Figures.MarkUpdateStart()
    GameUtils.SaveFileText(StampFile(), string.format("%.6f", now()))
end

-- Prints the update's time once the game has started after it (nothing when the game started without one).
function Figures.ReportUpdate()
    local file = StampFile()
    if not GameUtils.FileExists(file) then return end
    local started = tonumber(GameUtils.LoadFileText(file))
    GameUtils.FileDelete(file)
    if started then
        print(string.format("figure: update %.2f s (check, download and restart; socket.core gettime)",
            now() - started))
    end
end

function Figures.ReportLogin(sentAt)
    print(string.format("figure: login round trip %.1f ms (socket.core gettime)", (now() - sentAt) * 1000))
end

-- Frame times between successive calls of Frame() while the scene is open.
local Frames = {}
Frames.__index = Frames

function Figures.Frames()
    return setmetatable({ count = 0, wall = 0, cpu = 0 }, Frames)
end

function Frames:Frame()
    local wall, cpu = now(), os.clock()
    if self.lastWall then
        self.count = self.count + 1
        self.wall = self.wall + (wall - self.lastWall)
        self.cpu = self.cpu + (cpu - self.lastCpu)
    end
    self.lastWall, self.lastCpu = wall, cpu
end

function Frames:Report(where)
    if self.count == 0 then return end
    print(string.format("figure: %s, %d frames, mean frame time %.2f ms (wall, socket.core gettime), "
        .. "%.2f ms of processor time (os.clock)", where, self.count, self.wall / self.count * 1000,
        self.cpu / self.count * 1000))
end

return Figures
