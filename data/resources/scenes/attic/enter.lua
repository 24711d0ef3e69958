-- Up in the attic the wind whistles through the roof now and then.
playNamedMusicPlaylist("attic_roof", "roof.playlist")
global.attic_visits = (global.attic_visits or 0) + 1

-- The first use of an item on something: the first time the player comes
-- up with the grapple, the tutorial points at the beam until it is used.
if not global.item_use_shown and isItemInInventory("grapple") and isInState("attic.attic.beam", "holding") then
    global.item_use_shown = true
    showObjectTutorial("attic.attic.beam", 500, 160, "tutorial/use_item")
end
