-- Leaving the fuse box: the HUD's puzzle panel goes with it, and once the
-- shard is taken nothing in the box waits for the player.
endScriptPuzzle("cellar.fusebox.panel")
if isInState("cellar.fusebox.shard", "taken") then
    gotoState("cellar.cellar.to_fusebox", "visible")
end
