-- Entering the fuse box: until it is open, its levers are a puzzle the HUD
-- can skip once the skip has filled in a minute (what filled before stays).
if isInState("cellar.fusebox.panel", "closed") then
    startScriptPuzzle("cellar.fusebox.panel", "fusebox_skip", 60)
end
