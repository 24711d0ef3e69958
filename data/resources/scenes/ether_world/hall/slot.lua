-- A hide slot of the symbol hunt: its state names the symbol it shows
-- ("visible_03" or "active_03" for the third symbol, whose id is 2), and a
-- click on it tells the hunt which. Right or wrong is the hunt's to judge.

---visible_01
function onLMouseUp(this)
    onEtherSymbolClick(0)
end

---active_01
function onLMouseUp(this)
    onEtherSymbolClick(0)
end

---visible_02
function onLMouseUp(this)
    onEtherSymbolClick(1)
end

---active_02
function onLMouseUp(this)
    onEtherSymbolClick(1)
end

---visible_03
function onLMouseUp(this)
    onEtherSymbolClick(2)
end

---active_03
function onLMouseUp(this)
    onEtherSymbolClick(2)
end

---visible_04
function onLMouseUp(this)
    onEtherSymbolClick(3)
end

---active_04
function onLMouseUp(this)
    onEtherSymbolClick(3)
end
