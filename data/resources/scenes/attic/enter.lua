-- Up in the attic the wind whistles through the roof now and then.
playNamedMusicPlaylist("attic_roof", "roof.playlist")
global.attic_visits = (global.attic_visits or 0) + 1
