; Entry 8: the replay's scene. The forest (graphic.dat 439) fades in from black, stays a
; moment and the entry ends, which leads back to the replay screen.
    push3 0, "", 439
    push3 0, 1, 0
    gLoad
    push3 0, 0, 0
    gDimColor
    push4 100, 0, 30, 0
    gDim
    trace "回想シーン"
    wait 90
    ret
