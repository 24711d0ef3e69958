-- Run when the player stays idle in the yard: a hint towards the well.

function onIdle()
    showReactiveTextInMousePos("hints/idle_well")
end
