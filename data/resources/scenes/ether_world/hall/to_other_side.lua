-- The door to the other side: shut while the hunt goes on (it glows while
-- the hunt shows its hidden symbols), the way back to the workshop once the
-- hunt is solved.

function passThrough()
    if global.ether_solved then
        gotoLocation("workshop")
    else
        showReactiveTextInMousePos("hints/ether_unsolved")
    end
end

---active
function onLMouseUp(this)
    passThrough()
end

---active_with_hint
function onLMouseUp(this)
    passThrough()
end
