; Entry 10, called by the game proper (05_game.s) and the story (09_story.s): the message
; window (graphic.dat 53 in layer 10, a window layer centred 16 above the bottom edge) and the
; message settings of the opening, since a new game starts with a fresh message engine: the
; atlases of font.dat (entry 1 the text, entry 2 the ruby), shadowed glyphs, the layout inside
; the frame, ruby 12 pixels above its word and the wait icon after the last glyph.
    push3 10, "", 53
    push3 0, 1, 0
    gLoad
    push1 10
    gGetSize
    pop r1
    pop r0
    push2 10, 2
    gType
    mov r4, 800
    sub r4, r0
    sar r4, 1
    mov r5, 584
    sub r5, r1
    push3 10, r4, r5
    push3 0, 0, 0
    gPos

    push4 5, 1, 400, 2
    push1 400
    msgFont
    push4 1, 0, 0, 1            ; shadowed glyphs, no gradient, no fade, pulsing choices
    msgStyle
    push4 44, 446, 0, 14        ; origin, spacing, line gap
    msgLayout
    push3 0, -12, 0
    msgRubyLayout
    push3 1, 6, 0
    msgWaitIcon
    ret
