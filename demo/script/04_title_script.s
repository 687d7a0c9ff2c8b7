; Entry 4, the title script of a script-driven title: the demo's title is built in.
    ret
