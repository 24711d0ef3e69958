-- The fuse box's cover plate: the object of the scripted puzzle. A skip from
-- the HUD pushes every lever up, which opens the box; help names the trick.

---closed
function onSkipPuzzle(this, progressVar)
    for _, fuse in ipairs({"fuse1", "fuse2", "fuse3"}) do
        if not isInState(fuse, "up") then
            gotoState(fuse, "up")
        end
    end
end

function onPuzzleHelpRequest(this, progressVar)
    showReactiveTextInMousePos("hints/fuses")
end
