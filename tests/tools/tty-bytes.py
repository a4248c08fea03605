#!/usr/bin/python3
# Runs in a terminal for the desktop tests of pasting into terminals: puts
# its tty in raw mode, so that nothing the terminal sends is taken by the
# line discipline (a Ctrl+V, "literal next" in a cooked tty, would be
# swallowed there), and writes every byte it receives to FILE as two hex
# digits, one read a line. The first line, "ready", says the tty is raw.
#
#   /usr/bin/python3 tty-bytes.py FILE

import os
import sys
import tty

tty.setraw(0)
with open(sys.argv[1], "w", buffering=1) as out:
    out.write("ready\n")
    while True:
        data = os.read(0, 4096)
        if not data:
            break
        out.write(data.hex() + "\n")
