-- A wobbly stool: a click nudges it and it settles again a moment later.
-- The first nudge turns up Velto's note stuck under its seat, kept in the
-- journal's story.
include("/scenes/common/story")

---still
function onLMouseUp(this)
    if not global.stool_note_found then
        global.stool_note_found = true
        messageBoxPicture("notes/stool", nil, "note_stool.png", 160, 200)
        keepNote("note_stool")
    end
    gotoState(this, "nudged")
end

---nudged
function onStateEnter(this, from)
    startTimer(this, "settle", 1.0)
end

function onTimer(this, name)
    gotoState(this, "still")
end
