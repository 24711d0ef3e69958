-- A piece of a hidden-object target. A click reports it and marks it; it
-- vanishes on its way from "active_clicked" to "found", where it counts.

---active
function onLMouseUp(this)
    notifyHobObjectClicked(this)
    gotoState(this, "active_clicked")
end

---active_clicked
function onStateEnter(this, from)
    gotoState(this, "found")
end

---found
function onStateEnter(this, from)
    notifyHobObjectFound(this)
end
