; Entry 0: the opening scene on the 800 x 600 screen. The background, three characters (the
; third a copy of the first) and the message-window frame are loaded from graphic.dat, placed,
; and faded in from black over 30 frames while the music (sound.dat entry 0) streams on script
; channel 0 in a loop. Then the story is told in the message window: a named speaker, pages
; revealed glyph by glyph that wait for a click beside the wait icon, ruby over a word, and a
; two-way choice with a ten-second limit whose branches say different things. The entry then
; ends, and the chain of opening entries goes on.
    trace "デモ開始"
    push4 0, "graphic.dat", 50, 0      ; background into layer 0
    push2 1, 0
    gLoad
    push4 1, "graphic.dat", 51, 0      ; both characters into layers 1 and 2
    push2 2, 0
    gLoad
    push4 3, "graphic.dat", 51, 0      ; the first character again into layer 3
    push2 1, 0
    gLoad
    push4 10, "graphic.dat", 53, 0     ; the window frame into layer 10
    push2 1, 0
    gLoad

    push1 1                            ; r2, r3 := the character's width and height
    gGetSize
    pop r3
    pop r2
    mov r5, 600                        ; characters stand on the bottom edge
    sub r5, r3
    push4 1, 80, r5, 0                 ; A at a tenth of the width
    push2 0, 0
    gPos
    mov r4, r2                         ; B in the middle
    sar r4, 1
    mov r6, 400
    sub r6, r4
    push4 2, r6, r5, 0
    push2 0, 0
    gPos
    mov r6, 720                        ; C a tenth from the right, 20 lower
    sub r6, r2
    mov r7, r5
    add r7, 20
    push4 3, r6, r7, 0
    push2 0, 0
    gPos

    push1 10                           ; the window: a window layer, centred, 16 above the edge
    gGetSize
    pop r3
    pop r2
    push2 10, 2
    gType
    mov r6, 800
    sub r6, r2
    sar r6, 1
    mov r7, 584
    sub r7, r3
    push4 10, r6, r7, 0
    push2 0, 0
    gPos

    push4 0, "", 0, 100                ; the music: channel 0, sound.dat entry 0, volume 100,
    push4 0, 1, -1, -1                 ; music group, looping over the whole sound
    sndPlayStream

    push3 0, 0, 0                      ; fade in from black
    gDimColor
    push4 100, 0, 30, 0
    gDim
    trace "デモ表示"
    wait 30                            ; the fade ends before the first page

    ; The message fonts are the atlases of font.dat: entry 1 the text, entry 2 the ruby.
    push4 5, 1, 400, 2
    push1 400
    msgFont
    push4 1, 0, 0, 1                   ; shadowed glyphs, no gradient, no fade, pulsing choices
    msgStyle
    push4 44, 446, 0, 14               ; inside the window frame: origin, spacing, line gap
    msgLayout
    push3 0, -12, 0                    ; ruby 12 pixels above its word
    msgRubyLayout
    push3 1, 6, 0                      ; the wait icon just after the last glyph
    msgWaitIcon
    push2 0, "ゆうぐれ"
    msgRuby

    msg "ミナ@Ct2@L夕暮れ@R00@Wの町に、鐘の音がひびいている。@I@P"
    msg "ミナ@Ct2@Lきょうは、どこへ行こうか。@I@Wゆっくり考えよう。@I@P"
    push1 600                          ; ten seconds to choose
    selectTimeLimit
    msg "ミナ@Ct2@Lどっちの道へ行く？@L　ひだりの道@S@L　みぎの道@S@I@P"
    jeq r15, 1, right                  ; r15: the item chosen, -1 when the time ran out
    msg "ミナ@Ct2@Lひだりの道は、川ぞいの静かな道だ。@I@P"
    jmp after
right:
    msg "ミナ@Ct2@Lみぎの道は、にぎやかな市場へ続いている。@I@P"
after:
    msg "ミナ@Ct2@Lまた、あした。@I@P"
    ret
