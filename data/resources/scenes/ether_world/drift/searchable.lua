-- A thing to find in the drift: a click takes it, and the drifting round
-- sees it found by its state.

---drifting
function onLMouseUp(this)
    gotoState(this, "found")
end
