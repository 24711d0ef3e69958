-- The stairs down to the cellar: Velto's note on the door asks first, until
-- the player once said yes. The workshop goes dark before the cellar shows,
-- where the other passages cross-fade. The note read is kept in the
-- journal's story.
include("/scenes/common/story")

---active
function onLMouseUp(this)
    if global.cellar_note_read then
        gotoLocation("lower/cellar", false)
    else
        messageBoxYesNo("notes/cellar", "to_cellar.lua#onCellarNoteAnswered")
    end
end

-- Run by the note's box once answered, in a state of its own.
function onCellarNoteAnswered()
    if getLastDialogResult() == "yes" then
        global.cellar_note_read = true
        keepNote("note_cellar")
        gotoLocation("lower/cellar", false)
    end
end
