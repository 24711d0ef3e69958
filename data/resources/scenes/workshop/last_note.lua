-- Velto's last note has been read: the story ends and the credits roll.

function onLastNoteClosed()
    endGame()
end
