; Entry 9, the story after the select screens (called by 05_game.s). Mina (graphic.dat 51)
; meets the hero, named by string variable 0, in the town at dusk (50) with the second track
; (sound.dat 3) streaming on script channel 0; her lines have voices (sound.dat 2 and 4, on the
; game's voice channel, character 0) and a chime (sound.dat 5) rings on channel 2. A first
; choice changes what the hero answers; the walk goes on into the forest (439), where a second
; choice leads to one of two endings: ending A sets system flag 960, ending B 961, and both set
; 985, which opens the title's home menu, and write the system data file. The movie
; (opening.avi) ends the story.
    taskcall "", 10
    push3 0, "", 50             ; the town at dusk into layer 0
    push3 0, 1, 0
    gLoad
    push3 1, "", 51             ; Mina into layer 1, centred on the bottom edge
    push3 0, 1, 0
    gLoad
    push1 1
    gGetSize
    pop r1
    pop r0
    mov r3, 600
    sub r3, r1
    mov r2, r0
    sar r2, 1
    mov r4, 400
    sub r4, r2
    push3 1, r4, r3
    push3 0, 0, 0
    gPos

    push4 0, "", 3, 100         ; the story's music: channel 0, sound.dat 3, volume 100,
    push4 0, 1, -1, -1          ; music group, looping
    sndPlayStream
    push2 0, "かね"
    msgRuby

    push3 0, "", 2              ; Mina's first voice line
    voice
    msg "ミナ@Ct2@L@Vs00、おかえり。@I@Wまた会えたね。@I@P"
    push3 0, "", 4
    voice
    msg "ミナ@Ct2@L鐘@R00@Wの音が、きょうは少しちがって聞こえる。@I@P"
    push4 2, "", 5, 100         ; the chime: channel 2, sound.dat 5, effect group, once
    push2 1, 0
    sndPlayStatic
    msg "ミナ@Ct2@L……いまの音、聞こえた？@L　聞こえた@S@L　聞こえない@S@I@P"
    jeq r15, 1, notHeard
    msg "@Vs00は、だまってうなずいた。@I@P"
    jmp forest
notHeard:
    msg "@Vs00は、首をかしげた。@I@P"

forest:
    push3 0, "", 439            ; the forest
    push3 0, 1, 0
    gLoad
    push3 0, "", 2
    voice
    msg "ミナ@Ct2@L鐘の鳴るほうへ行く？@L　鐘のほうへ@S@L　町へもどる@S@I@P"
    jeq r15, 1, endingB

    msg "鐘の下で、@Vs00とミナは夜が明けるのを待った。@I@P"
    msg "おわり　その一「夜明けの鐘」@I@P"
    push4 960, 960, 1, 0        ; ending A seen
    sysFlagSet
    jmp ending
endingB:
    push3 0, "", 4
    voice
    msg "ミナ@Ct2@Lじゃあ、また、あした。@I@P"
    msg "おわり　その二「夕暮れの約束」@I@P"
    push4 961, 961, 1, 0        ; ending B seen
    sysFlagSet
ending:
    push4 985, 985, 1, 1        ; the title's home menu; the system data file is written
    sysFlagSet
    push1 0
    sndStop
    push2 "opening.avi", 0
    movie
    ret
