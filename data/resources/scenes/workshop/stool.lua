-- A wobbly stool: a click nudges it and it settles again a moment later.

---still
function onLMouseUp(this)
    gotoState(this, "nudged")
end

---nudged
function onStateEnter(this, from)
    startTimer(this, "settle", 1.0)
end

function onTimer(this, name)
    gotoState(this, "still")
end
