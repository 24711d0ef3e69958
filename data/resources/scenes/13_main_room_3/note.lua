-- The scrap of paper with the combination lock's code: once read, the lock
-- shows it as its clue, and its skip is offered.

---lying
function onLMouseUp(this)
    global.pz21_does_have_clue = true
    gotoState(this, "read")
end
