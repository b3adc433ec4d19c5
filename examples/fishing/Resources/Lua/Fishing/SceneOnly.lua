-- The room scene alone, without a server or the lobby (FISHING_SCENE_ONLY=1): a local stand-in for Net/FishingNet
-- and UI/Lobby, and a fixed EnterRoomRep. The stand-in answers each FireReq one frame later by a fixed rule: a
-- fire costs kBet coins; a target that is a live creature is caught on every second hit (paying kBet x its kind's
-- multiplier, and a new creature is spawned in its place), a first hit misses; no target misses.
local M = {}

local kBet = 1
local kMultiplier = { 2, 3, 5, 8, 20 }

M.kRep = {
    result = 0, room_id = 1, seat = 1, coins = 1000,
    creatures = {
        { id = 1, kind = 1, path = 0, reward = 2 }, { id = 2, kind = 2, path = 1, reward = 3 },
        { id = 3, kind = 3, path = 2, reward = 5 }, { id = 4, kind = 4, path = 3, reward = 8 },
        { id = 5, kind = 5, path = 4, reward = 20 }, { id = 6, kind = 1, path = 5, reward = 2 },
        { id = 7, kind = 2, path = 6, reward = 3 }, { id = 8, kind = 3, path = 7, reward = 5 },
    },
}

local function StubNet()
    local net = { coins = M.kRep.coins, live = {}, hits = 0, nextId = #M.kRep.creatures + 1, queue = {} }
    for _, c in ipairs(M.kRep.creatures) do net.live[c.id] = c end
    local function Later(fn) net.queue[#net.queue + 1] = fn end
    function net.Fire(bullet, angle, target)
        local rep = { bullet = bullet, result = 0, target = target, reward = 0 }
        net.coins = net.coins - kBet
        local c = net.live[target]
        local spawn
        if c then
            net.hits = net.hits + 1
            if net.hits % 2 == 0 then
                rep.result, rep.reward = 1, kBet * kMultiplier[c.kind]
                net.coins = net.coins + rep.reward
                net.live[target] = nil
                local id = net.nextId
                net.nextId = id + 1
                local kind = (id - 1) % 5 + 1
                local new = { id = id, kind = kind, path = id % 8, reward = kBet * kMultiplier[kind] }
                net.live[id] = new
                spawn = { creatures = { new } }
            end
        elseif target ~= 0 then
            rep.result = 4
        end
        rep.coins = net.coins
        Later(function()
            if net.onFire then net.onFire(rep) end
            if spawn and net.onSpawn then net.onSpawn(spawn) end
        end)
    end
    function net.Leave()
        Later(function() if net.onLeave then net.onLeave({ result = 0, coins = net.coins }) end end)
    end
    function net.Flush()
        local queue = net.queue
        net.queue = {}
        for _, fn in ipairs(queue) do fn() end
    end
    return net
end

function M.Start()
    local net = StubNet()
    package.loaded["Net/FishingNet"] = net
    package.loaded["UI/Lobby"] = { Show = function() print("fishing: back in the lobby") end }
    local previous = Update
    function Update(deltaTime)
        if previous then previous(deltaTime) end
        net.Flush()
    end
    require("Fishing/Room").Enter(M.kRep)
end

return M
