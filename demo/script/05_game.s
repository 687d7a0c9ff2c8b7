; Entry 5, the game proper, started by the title's new game: the scene's background.
    push3 0, "", 50
    push3 0, 1, 0
    gLoad
stay:
    wait 1
    jmp stay
