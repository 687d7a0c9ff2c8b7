; Entry 5, the game proper, started by the title's new game: the scene's background, the
; message window and its settings (10_window.s), the select screens (07_select.s) and the story
; with its two endings (09_story.s). When it ends the chain goes on to the closing (entry 6) and
; then to the title.
    push3 0, "", 50             ; background into layer 0
    push3 0, 1, 0
    gLoad
    taskcall "", 10
    taskcall "", 7
    taskcall "", 9
    ret
