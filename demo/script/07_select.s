; Entry 7, called by the game proper (05_game.s): the select screens. The hero's name is asked
; (string variable 0, at most 8 characters, "ユウ" offered), then a chapter (game flags 2022 to
; 2024 open three) and a place on map 0 (game flags 1900 and 1901 open both areas). The place
; chosen brings its own scene, and the text that follows names the hero, the place and the
; chapter. The game is saved in slot 1 once the choices are made, before the text.
    push2 0, "ユウ"              ; the starting name
    strVarSet
    push3 504, 504, 0           ; string variable 0 receives the name
    varSet
    push3 505, 505, 8           ; at most 8 characters
    varSet
    push1 12                    ; name entry
    modeCall

    push3 2022, 2024, 1         ; chapters 1 to 3 are open
    flagSet
    push1 13                    ; chapter select
    modeCall
    push1 504
    varGet
    pop r0                      ; r0: the chapter + 1, 0 when none was chosen

    push3 1900, 1901, 1         ; both areas of map 0 are open
    flagSet
    push3 505, 505, 0           ; map 0, entered with its zoom
    varSet
    push3 504, 504, 0
    varSet
map:
    push1 14                    ; map select
    modeCall
    push1 504
    varGet
    pop r1                      ; r1: the area; -1 after the map's menu, which enters it again
    jeq r1, -1, map

    jeq r1, 1, sea
    push3 0, "", 439            ; area 0: the forest
    push3 0, 1, 0
    gLoad
    jmp chosen
sea:
    push3 0, "", 440            ; area 1: the sea
    push3 0, 1, 0
    gLoad
chosen:
    push1 1
    gameSave

    jeq r1, 1, textSea
    msg "@Vs00は森へ向かった。"
    jmp chapter
textSea:
    msg "@Vs00は海へ向かった。"
chapter:
    jeq r0, 1, chapter1
    jeq r0, 2, chapter2
    jeq r0, 3, chapter3
    msg "章を選ばずに、@Vs00の旅は続く。"
    ret
chapter1:
    msg "第一章　はじまりの朝、@Vs00は目を覚ました。"
    ret
chapter2:
    msg "第二章　旅の途中で、@Vs00は空を見上げた。"
    ret
chapter3:
    msg "第三章　約束の場所で、@Vs00は足を止めた。"
    ret
