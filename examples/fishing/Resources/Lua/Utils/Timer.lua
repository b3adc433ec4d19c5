-- Game-time calls for the content: After(seconds, fn) runs fn once that much later; OnFrame(fn) runs
-- fn(deltaTime) every frame until Cancel(handle). The game table's Update drives it.
local Timer = { clock = 0 }

local pending, frames, nextHandle = {}, {}, 0

function Timer.After(seconds, fn)
    nextHandle = nextHandle + 1
    pending[#pending + 1] = { at = Timer.clock + seconds, fn = fn, handle = nextHandle }
    return nextHandle
end

function Timer.OnFrame(fn)
    nextHandle = nextHandle + 1
    frames[#frames + 1] = { fn = fn, handle = nextHandle }
    return nextHandle
end

function Timer.Cancel(handle)
    for _, list in ipairs({ pending, frames }) do
        for i = #list, 1, -1 do
            if list[i].handle == handle then table.remove(list, i) end
        end
    end
end

function Timer.Tick(deltaTime)
    Timer.clock = Timer.clock + deltaTime
    -- Calls made while these run wait for the next frame.
    local due = {}
    for i = #pending, 1, -1 do
        if pending[i].at <= Timer.clock then
            table.insert(due, 1, pending[i].fn)
            table.remove(pending, i)
        end
    end
    for _, fn in ipairs(due) do fn() end
    local running = {}
    for i, f in ipairs(frames) do running[i] = f.fn end
    for _, fn in ipairs(running) do fn(deltaTime) end
end

return Timer
