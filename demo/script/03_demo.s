; Entry 3: the title's idle demo; nothing yet.
    ret
