-- Run when the player stays idle in the yard: a text floats up from the
-- well, where the hook lies.

function onIdle()
    showReactiveText("hints/idle_well", 260, 470)
end
