; Entry 5, the game proper, started by the title's new game: the scene's background, then the
; story's select screens (07_select.s).
    push3 0, "", 50
    push3 0, 1, 0
    gLoad
    taskcall "", 7
stay:
    wait 1
    jmp stay
