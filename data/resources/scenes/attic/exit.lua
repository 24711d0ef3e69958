-- Leaving the attic's main view: the roof falls quiet.
stopNamedMusicPlaylist("attic_roof")
