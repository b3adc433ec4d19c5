-- Two scenes side by side: a creature with an animator (left) and a dressed figure with a dragon (right).
function Main()
    for _, name in ipairs({ "Scenes.CreatureScene", "Scenes.FigureScene" }) do
        local ok, scene = pcall(require, name)
        if ok then scene.Start() else print("animation: " .. name .. " not here: " .. tostring(scene)) end
    end
end
