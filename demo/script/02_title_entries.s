; Entry 2, the last entry of the opening: unlocks the title's entries new game, load, options
; and quit (system flags 978 to 981) and writes the system data file, so that they stay
; unlocked when the game goes on to the title.
    push4 978, 981, 1, 1
    sysFlagSet
    ret
