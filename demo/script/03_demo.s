; Entry 3, the idle demo (run only when the system block has CFG_DEMO): none yet.
    ret
