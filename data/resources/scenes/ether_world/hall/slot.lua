-- A hide slot of the symbol hunt: its state names the symbol it shows
-- ("visible_03" or "active_03" for the third symbol, whose id is 2), and a
-- click on it tells the hunt. Right or wrong is the hunt's to judge.

function clickSymbol(this)
    local number = tonumber(string.sub(getStateName(this), -2))
    onEtherSymbolClick(number - 1)
end

---visible_01
function onLMouseUp(this)
    clickSymbol(this)
end

---active_01
function onLMouseUp(this)
    clickSymbol(this)
end

---visible_02
function onLMouseUp(this)
    clickSymbol(this)
end

---active_02
function onLMouseUp(this)
    clickSymbol(this)
end

---visible_03
function onLMouseUp(this)
    clickSymbol(this)
end

---active_03
function onLMouseUp(this)
    clickSymbol(this)
end

---visible_04
function onLMouseUp(this)
    clickSymbol(this)
end

---active_04
function onLMouseUp(this)
    clickSymbol(this)
end
