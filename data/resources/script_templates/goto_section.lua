-- A hotspot that opens another section of the location; the object's
-- variable "src" names it. "active" while something there still waits for
-- the player (the state the hint bottle may point at), "visible" once the
-- close-up is done with: both still open it.

function openSection(this)
    gotoSection(getObjectVar(this, "src"))
end

---active
onLMouseUp = openSection

---visible
onLMouseUp = openSection
