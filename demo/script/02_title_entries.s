; Entry 2, the last entry of the opening: unlocks the title's entries new game, load, options,
; quit, album, music room and replay (system flags 978 to 984) and writes the system data file,
; so that they stay unlocked when the game goes on to the title.
    push4 978, 984, 1, 1
    sysFlagSet
    ret
