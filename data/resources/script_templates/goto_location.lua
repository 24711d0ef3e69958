-- A hotspot that leads to another location; the object's variable "src"
-- holds the path of its file.

---active
function onLMouseUp(this)
    gotoLocation(getObjectVar(this, "src"))
end
