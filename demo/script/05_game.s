; Entry 5, the game proper, started by the title's new game: the scene's background and the
; message window, the message settings of the opening (a new game starts with a fresh message
; engine), then the story's select screens (07_select.s).
    push3 0, "", 50             ; background into layer 0
    push3 0, 1, 0
    gLoad
    push3 10, "", 53            ; the window frame into layer 10
    push3 0, 1, 0
    gLoad
    push1 10                    ; the window, centred above the bottom edge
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

    push4 5, 1, 400, 2          ; the atlases of font.dat: entry 1 the text, entry 2 the ruby
    push1 400
    msgFont
    push4 1, 0, 0, 1            ; shadowed glyphs, no gradient, no fade, pulsing choices
    msgStyle
    push4 44, 446, 0, 14        ; inside the window frame: origin, spacing, line gap
    msgLayout
    push3 1, 6, 0               ; the wait icon just after the last glyph
    msgWaitIcon

    taskcall "", 7
stay:
    wait 1
    jmp stay
