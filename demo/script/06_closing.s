; Entry 6, the closing that follows the game proper: none yet.
    ret
