-- The creature scene, in the left half of the view (x < 0): a fish packed from content/Creature (body mesh,
-- tail and fin sprites, clips and an animator controller) with a MonsterAnimcontroll and a MonoEntity on it.
-- It idles, does an idle action, is hurt (its "hurt1" clip, or a colour flash when the random draw picks a
-- variant it has no clip for) and then dies; CREATURE=leave makes it swim off instead of dying.
-- It prints each step and each state it enters ("creature: state idle").
local SceneSetup = require("Scenes.SceneSetup")

local M = {}

local kStates = { "idle", "action1", "action2", "hurt1", "die", "leave" }
-- Seconds into the run: an idle action through the entity, two hurts, then the end.
local kActionAt, kHurtAt, kHurtAgainAt, kEndAt = 1.0, 2.5, 3.2, 4.5

function M.Start()
    SceneSetup.EnsureCamera()
    local fish = ResourceMgr.Instance:LoadGameObject("creature", "Fish")
    if fish == nil then
        print("creature: no Fish; pack examples/animation/content first")
        return
    end
    local monster = fish:GetComponent("MonsterAnimcontroll")
    local entity = fish:GetComponent("MonoEntity")
    local animator = entity.EntityAnim
    -- On the ground plane's x axis: the view's left half.
    entity:SetPosition(Vector2.New(-1.25, 0))
    monster:Init()
    local names = {}
    for name in pairs(monster.animationClips) do names[#names + 1] = name end
    table.sort(names)
    print("creature: clips " .. table.concat(names, ","))

    local elapsed, shown = 0, nil
    local steps = {
        { at = kActionAt, run = function()
            print("creature: action1 through the entity")
            entity:SetAnimTrigger("action1", true)
        end },
        { at = kHurtAt, run = function() M.Hurt(monster, animator) end },
        { at = kHurtAgainAt, run = function() M.Hurt(monster, animator) end },
        { at = kEndAt, run = function()
            if os.getenv("CREATURE") == "leave" then
                print("creature: setLeave")
                monster:setLeave(true)
            else
                print("creature: setDie")
                monster:setDie(true)
            end
        end },
    }
    SceneSetup.OnUpdate(function(deltaTime)
        elapsed = elapsed + deltaTime
        while steps[1] and elapsed >= steps[1].at do table.remove(steps, 1).run() end
        for _, name in ipairs(kStates) do
            if entity:NowAnimIs(name) then
                if name ~= shown then print("creature: state " .. name) end
                shown = name
            end
        end
    end)
end

-- setHurt fires "hurt1" when it draws variant 1 (the only hurt clip) and flashes the body otherwise.
function M.Hurt(monster, animator)
    animator:ResetTrigger("hurt1")
    monster:setHurt()
    print("creature: setHurt -> " .. (animator:GetBool("hurt1") and "hurt1 clip" or "colour flash"))
end

return M
