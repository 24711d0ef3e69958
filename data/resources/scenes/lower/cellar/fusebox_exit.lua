-- Leaving the fuse box: the HUD's puzzle panel goes with it.
endScriptPuzzle("cellar.fusebox.panel")
