-- The control panel's power lever: each click throws it the other way.

---off
function onLMouseUp(this)
    gotoState(this, "on")
end

---on
function onLMouseUp(this)
    gotoState(this, "off")
end
