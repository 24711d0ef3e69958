-- A hotspot that opens another section of the location; the object's
-- variable "src" names it.

---active
function onLMouseUp(this)
    gotoSection(getObjectVar(this, "src"))
end
