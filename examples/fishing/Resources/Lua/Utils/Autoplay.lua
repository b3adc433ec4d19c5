-- The scripted player of headless runs: on when FISHING_AUTOPLAY is "1". It acts through the pointer, as a
-- player would, on the real buttons.
local Timer = require("Utils/Timer")

local Autoplay = { on = os.getenv("FISHING_AUTOPLAY") == "1" }

-- Clicks the button (its scene object) after a moment, once what holds it has popped open.
function Autoplay.Click(button, seconds)
    if not Autoplay.on then return end
    Timer.After(seconds or 0.6, function()
        if button and button.activeInHierarchy then EventSystem.Click(button) end
    end)
end

-- Calls fn after a moment, when autoplay is on.
function Autoplay.Then(seconds, fn)
    if Autoplay.on then Timer.After(seconds, fn) end
end

return Autoplay
