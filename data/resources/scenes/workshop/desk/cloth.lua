-- A cloth lying over the coin. Once the coin is a target (its stage sets the
-- cloth "covering") the coin's entry shows it overlapped, until a click
-- moves the cloth aside. Only an object's own script may flag a target.

---covering
function onStateEnter(this, from)
    setHobObjectOverlapped("trinkets", "coin")
end

function onLMouseUp(this)
    clearHobObjectOverlapped("trinkets", "coin")
    gotoState(this, "aside")
end
