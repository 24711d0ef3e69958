-- The stairs down to the cellar: the workshop goes dark before the cellar
-- shows, where the other passages cross-fade.

---active
function onLMouseUp(this)
    gotoLocation("lower/cellar", false)
end
