#!/usr/bin/python3
"""Runs Debian's Orca with what it would say written to a file, a line as it
is said, so a test can wait on the words instead of on time.

    orca_speaking.py SPEECH_FILE DEBUG_FILE

Orca logs every utterance to its "speech" logger; a file handler there is
flushed per line, where Orca's own debug file is flushed only on exit. Speech
itself is off (there is no sound device), and Orca keeps its settings under
the HOME and XDG folders the caller gives it.
"""

import logging
import runpy
import sys


def main():
    speech_file, debug_file = sys.argv[1], sys.argv[2]
    handler = logging.FileHandler(speech_file)
    handler.setFormatter(logging.Formatter("%(message)s"))
    spoken = logging.getLogger("speech")
    spoken.addHandler(handler)
    spoken.setLevel(logging.INFO)
    sys.argv = ["orca", "--replace", "--disable", "speech", "--debug-file", debug_file]
    runpy.run_path("/usr/bin/orca", run_name="__main__")


if __name__ == "__main__":
    main()
