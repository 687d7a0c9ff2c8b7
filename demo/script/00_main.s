; Entry 0: the opening script. It counts a few frames, calls a subroutine and ends; the
; engine commands that draw and speak are added to it as they come.
    trace "デモ開始"
    mov r0, 3
again:
    call tick
    wait 1
    loop r0, again
    trace "デモ終了"
    ret

tick:
    add r1, 1
    ret
