-- The safe is open; the key it holds comes with the inventory's scripts.
setGlobalVar("safe_opened", 1)
