-- The fish scene: a camera rig over a scrolling sea and a seabed terrain, creatures swimming on curves with a
-- lightning link between two of them, and a gun whose shots bounce off the screen edges and flash what they hit.
local Scene = require("FishScene.Scene")

function Main()
    Scene.Start()
end
