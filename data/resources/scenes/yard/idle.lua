-- Run when the player stays idle in the yard: a text floats up from the
-- well while the hook still lies there.

function onIdle()
    if not wasItemInInventory("hook") then
        showReactiveText("hints/idle_well", 260, 470)
    end
end
