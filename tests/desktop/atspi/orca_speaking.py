#!/usr/bin/python3
"""Runs Debian's Orca with what it would say written to a file, a line as it
is said, so a test can wait on the words instead of on time.

    orca_speaking.py SPEECH_FILE DEBUG_FILE [SPEECH_FD]

Orca logs every utterance to its "speech" logger; a file handler there is
flushed per line, where Orca's own debug file is flushed only on exit. With
SPEECH_FD, an open descriptor the caller passes (a pipe's writing end), each
line is written there too as it is said, for a caller that waits on the
descriptor rather than reading the file again and again. Speech
itself is off (there is no sound device), and Orca keeps its settings under
the HOME and XDG folders the caller gives it.

Orca's launcher refuses to start beside another Orca of the same account
(found by process name), and --replace kills every one: this run keeps its
own process name and skips that search, so tests run side by side and a
developer's own screen reader is left alone.
"""

import importlib.machinery
import importlib.util
import logging
import sys


def main():
    speech_file, debug_file = sys.argv[1], sys.argv[2]
    handler = logging.FileHandler(speech_file)
    handler.setFormatter(logging.Formatter("%(message)s"))
    spoken = logging.getLogger("speech")
    spoken.addHandler(handler)
    if len(sys.argv) > 3:
        # Line-buffered: a StreamHandler flushes after every record anyway.
        stream = open(int(sys.argv[3]), "w", encoding="utf-8", buffering=1)
        live = logging.StreamHandler(stream)
        live.setFormatter(logging.Formatter("%(message)s"))
        spoken.addHandler(live)
    spoken.setLevel(logging.INFO)
    loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
    spec = importlib.util.spec_from_loader("orca_launcher", loader)
    launcher = importlib.util.module_from_spec(spec)
    loader.exec_module(launcher)
    launcher.setProcessName = lambda name: False
    launcher.otherOrcas = lambda: []
    sys.argv = ["orca", "--disable", "speech", "--debug-file", debug_file]
    sys.exit(launcher.main())


if __name__ == "__main__":
    main()
