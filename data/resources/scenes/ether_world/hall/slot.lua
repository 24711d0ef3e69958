-- A hide slot of the symbol hunt: its state names the symbol it shows
-- ("visible_03" or "active_03" for the third symbol, whose id is 2), and a
-- click on it tells the hunt which. The hunt judges and sounds right or
-- wrong; the slot shows it: a glint and the count on the lit plate (the
-- stopped symbol's), a remark on any other.

local caughtTexts = {"hints/ether_caught_1", "hints/ether_caught_2", "hints/ether_caught_3", "hints/ether_caught_4"}

-- The hunt is told last: it hides the slot, whose script ends there.
function catch(this, symbol)
    playParticleFx(this, "/particles/hob/hob_found_sparks.psysl", 0.3)
    playParticleFx(this, "/particles/hob/hob_found_glow.psysl", 0.6)
    local caught = (tonumber(global.ether_caught) or 0) + 1
    global.ether_caught = caught
    local text = caughtTexts[caught]
    if text then
        showReactiveText(text)
    end
    onEtherSymbolClick(symbol)
end

function miss(symbol)
    showReactiveTextInMousePos("hints/ether_wrong_symbol")
    onEtherSymbolClick(symbol)
end

---visible_01
function onLMouseUp(this)
    miss(0)
end

---active_01
function onLMouseUp(this)
    catch(this, 0)
end

---visible_02
function onLMouseUp(this)
    miss(1)
end

---active_02
function onLMouseUp(this)
    catch(this, 1)
end

---visible_03
function onLMouseUp(this)
    miss(2)
end

---active_03
function onLMouseUp(this)
    catch(this, 2)
end

---visible_04
function onLMouseUp(this)
    miss(3)
end

---active_04
function onLMouseUp(this)
    catch(this, 3)
end
