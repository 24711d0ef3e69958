-- The hint for the locked cabinet: it asks for its key instead of glowing.
showReactiveTextInMousePos("hints/cabinet_locked")
