; Entry 1: the opening scene on the 800 x 600 screen. The background, the two characters (the
; first one twice) and the message window are loaded into layers, placed along the bottom edge
; and faded in from black over 30 frames.
    push3 0, "", 50             ; background into layer 0
    push3 0, 1, 0
    gLoad
    push3 1, "", 51             ; characters A and B into layers 1 and 2
    push3 0, 2, 0
    gLoad
    push3 3, "", 51             ; a second character A into layer 3
    push3 0, 1, 0
    gLoad
    push3 10, "", 53            ; the window frame into layer 10
    push3 0, 1, 0
    gLoad

    push1 1                     ; r0, r1: a character's width and height
    gGetSize
    pop r1
    pop r0
    mov r3, 600                 ; r3: the characters' top edge
    sub r3, r1
    push3 1, 80, r3             ; A at a tenth of the width
    push3 0, 0, 0
    gPos
    mov r2, r0                  ; B centred
    sar r2, 1
    mov r4, 400
    sub r4, r2
    push3 2, r4, r3
    push3 0, 0, 0
    gPos
    mov r4, 720                 ; the second A at the right, 20 pixels lower
    sub r4, r0
    mov r5, r3
    add r5, 20
    push3 3, r4, r5
    push3 0, 0, 0
    gPos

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

    push3 0, 0, 0               ; fade in from black
    gDimColor
    push4 100, 0, 30, 0
    gDim
    taskcall "", 4              ; the hero's name, a chapter and a place (04_select.s)
    ret
