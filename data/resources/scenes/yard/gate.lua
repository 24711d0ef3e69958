-- The yard's gate: a click swings it open, and it stays open.

---closed
function onLMouseUp(this)
    incrementGlobal("gate_opened")
    gotoState(this, "open")
end

---open
function onLMouseUp(this)
    showReactiveTextInMousePos("hints/gate_open")
end
