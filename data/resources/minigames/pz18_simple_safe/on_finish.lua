-- The safe is open: the cabinet's key lay in it.
addInventoryItem("key")
