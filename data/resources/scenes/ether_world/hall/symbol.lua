-- A symbol on its thread: it is caught on its lit plate below, so a click up
-- here shows the hunt's rules again, which say so.

---drifting
function onLMouseUp(this)
    messageBoxPicture("rules/ether_hunt", nil, "/scenes/ether_world/hall/rules.png", 128, 96)
end
