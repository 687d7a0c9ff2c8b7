; Entry 2: the last entry of the opening chain; nothing yet, so the chain goes on to the title.
    ret
