-- The safe is open: the cabinet's key lay in it, and nothing more waits there.
addInventoryItem("key")
gotoState("attic.attic.to_safe", "visible")
