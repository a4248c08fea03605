#!/usr/bin/python3
"""What Orca says as a keyboard user works Quillon's settings window.

    orca_driver.py QUILLON_BINARY APP_ID

Run by ctest on a desktop of its own. It starts the accessibility bus and
Quillon as settings_driver.py does, then Debian's Orca with private folders
and speech written to a file (orca_speaking.py), and waits on that file for
the words each key should bring. Every wait is bounded; the first failure
ends the run with Orca's words so far and exit status 1.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import settings_driver as sd  # noqa: E402
from settings_driver import Atspi, Failure, S, key, node_named, states, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# An app no desktop need have installed: its chip shows it by its id.
EXCLUDED_APP = "org.example.Editor"


class Speech:
    """Orca's utterances, as it logs them: "SPEECH OUTPUT: 'words'"."""

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def lines(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return [line.rstrip("\n") for line in f]
        except OSError:
            return []

    def said(self):
        prefix = "SPEECH OUTPUT: '"
        return [line[len(prefix):].rstrip("'") for line in self.lines() if line.startswith(prefix)]

    def since_mark(self):
        return self.said()[self.mark:]

    def set_mark(self):
        """Later waits hear only what is said from now on."""
        self.mark = len(self.said())

    def wait_for_words(self, what, words):
        def heard():
            return any(words in said for said in self.since_mark())
        try:
            wait_for("Orca to say %r (%s)" % (words, what), heard)
        except Failure as failure:
            raise Failure("%s; Orca said %s" % (failure, self.since_mark())) from None


def start_orca(processes):
    """Orca with HOME and XDG folders of its own; its speech file once it
    has greeted (it listens to the bus from then on)."""
    home = tempfile.mkdtemp(prefix="quillon-orca.")
    for sub in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/runtime", GSETTINGS_BACKEND="memory")
    speech = Speech(os.path.join(home, "speech.log"))
    processes.append(subprocess.Popen(
        [sys.executable, os.path.join(HERE, "orca_speaking.py"), speech.path, os.path.join(home, "debug.out")],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    wait_for("Orca to start", lambda: speech.said(), timeout=60)
    return speech


def focus_and_hear(speech, node, name):
    """Gives `node` the focus and waits until Orca has said its name: from
    then on Orca follows Quillon."""
    speech.set_mark()
    node.get_component_iface().grab_focus()
    wait_for("%s focused" % name, lambda: states(node).contains(S.FOCUSED))
    speech.wait_for_words("the focus on %s" % name, name)


def check_drop_down_by_keys(window, speech):
    """Up on a closed drop-down says the entry it moved to: from "60
    minutes", "45 minutes"."""
    sd.go_to(window, "Breaks")
    box = node_named(window, Atspi.Role.COMBO_BOX, "Work interval")
    items = sd.combo_items(box)
    sixty = next((i for i in items if i.get_name() == "60 minutes"), None)
    if sixty is None:
        raise Failure("Work interval offers no 60 minutes: %s" % [i.get_name() for i in items])
    sd.do_action(sixty, {"press"})
    wait_for("Work interval at 60 minutes", lambda: sd.combo_text(box) == "60 minutes")
    focus_and_hear(speech, box, "Work interval")
    speech.set_mark()
    key("Up")
    speech.wait_for_words("Up on Work interval", "45 minutes")


def check_every_drop_down_by_keys(window, speech):
    """Down on each closed drop-down, from its first entry, says the second."""
    for pane, name, _, _ in sd.DROP_DOWNS:
        box = sd.numeric_box(window, pane, name)
        items = sd.combo_items(box)
        titles = [i.get_name() for i in items]
        sd.do_action(items[0], {"press"})
        wait_for("%s at %r" % (name, titles[0]), lambda: sd.combo_text(box) == titles[0])
        focus_and_hear(speech, box, name)
        speech.set_mark()
        key("Down")
        speech.wait_for_words("Down on %s" % name, titles[1])


def check_chip_remove(window, speech):
    """Tab onto an app chip's Remove says the button's name (the settings
    start with one app excluded from breaks)."""
    sd.go_to(window, "Breaks")

    def remove_button():
        return next((n for n in sd.walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON
                     and (n.get_name() or "").startswith("Remove ") and states(n).contains(S.SHOWING)), None)

    remove = wait_for("a chip's Remove in Breaks", remove_button)
    name = remove.get_name()
    # From the stop before the cross, Tab lands on it as a keyboard user's would.
    remove.get_component_iface().grab_focus()
    wait_for("%s focused" % name, lambda: states(remove).contains(S.FOCUSED))
    key("shift+Tab")
    wait_for("the focus off %s" % name, lambda: not states(remove).contains(S.FOCUSED))
    speech.set_mark()
    key("Tab")
    wait_for("%s focused by Tab" % name, lambda: states(remove).contains(S.FOCUSED))
    speech.wait_for_words("Tab onto the chip's cross", name)


# A pinned Jump letter, for an app no desktop need have installed.
PINNED_APP, PINNED_LETTER = "org.example.Editor", "m"


def said_since_mark(speech):
    return list(speech.since_mark())


def check_open_lists_spoken(window, speech):
    """Space on each drop-down opens its list, spoken with the drop-down's
    name and the entry it opens on."""
    for pane, name, _, _ in sd.DROP_DOWNS:
        box = sd.numeric_box(window, pane, name)
        current = sd.combo_text(box)
        focus_and_hear(speech, box, name)
        speech.set_mark()
        key("space")
        wait_for("%s's list open" % name, lambda: states(box).contains(S.EXPANDED))
        speech.wait_for_words("%s opened" % name, current)
        opened = said_since_mark(speech)
        if not any(name in line for line in opened):
            raise Failure("%s opened as %s, without its name" % (name, opened))
        key("Escape")
        wait_for("%s's list closed" % name, lambda: not states(box).contains(S.EXPANDED))


def length_from_first(speech, box, first):
    """Awake's Length at its first preset, chosen while the control before
    it has the focus, and then focused by Tab: the focus arrives anew, with
    nothing of the choice left to be said. (Orca follows a focus moved by
    keys; one moved by the bus alone it may not hear.)"""
    box.get_component_iface().grab_focus()
    wait_for("Length focused", lambda: states(box).contains(S.FOCUSED))
    speech.set_mark()
    key("shift+Tab")
    wait_for("the focus off Length", lambda: not states(box).contains(S.FOCUSED))
    wait_for("Orca to follow the focus off Length",
             lambda: any("established" not in line for line in said_since_mark(speech)))
    sd.do_action(sd.combo_items(box)[0], {"press"})
    wait_for("Length at %r" % first, lambda: sd.combo_text(box) == first)
    speech.set_mark()
    key("Tab")
    wait_for("Length focused by Tab", lambda: states(box).contains(S.FOCUSED))
    speech.wait_for_words("the focus back on Length", "Length")


def check_length_keys_spoken(window, speech):
    """On Awake's Length: End and Page Down reach the last preset, Down there
    says nothing of a change that was not, and the first arrow after the
    focus arrives is spoken as the next one is."""
    box = sd.numeric_box(window, "Awake", "Length")
    titles = [i.get_name() for i in sd.combo_items(box)]
    presets = [t for t in titles if not t.endswith("…")]
    last = presets[-1]
    for end_key in ("End", "Page_Down"):
        length_from_first(speech, box, presets[0])
        speech.set_mark()
        key(end_key)
        wait_for("Length at %r after %s" % (last, end_key), lambda: sd.combo_text(box) == last)
        speech.wait_for_words("%s on Length" % end_key, last)

    # Down on the last preset changes nothing and says nothing of a change;
    # Up after it is heard as the entry before.
    speech.set_mark()
    key("Down")
    key("Up")
    speech.wait_for_words("Up after Down on the last preset", presets[-2])
    if any("collapsed" in line for line in said_since_mark(speech)):
        raise Failure("Down on the last preset was spoken as %s" % said_since_mark(speech))

    # From the focus, Down twice: the first change is spoken as the second.
    length_from_first(speech, box, presets[0])
    heard = []
    for entry in presets[1:3]:
        speech.set_mark()
        key("Down")
        speech.wait_for_words("Down to %s" % entry, entry)
        heard.append([line.replace(entry, "<entry>") for line in said_since_mark(speech)])
    if heard[0] != heard[1]:
        raise Failure("the first change was spoken as %s, the next as %s" % (heard[0], heard[1]))


def check_letters_and_fields_spoken(window, speech):
    """Jump's pinned row says its letter and its prompt's field its name; no
    empty field says the hint it shows."""
    sd.go_to(window, "Jump")
    row = node_named(window, Atspi.Role.PUSH_BUTTON, PINNED_APP)
    focus_and_hear(speech, row, PINNED_APP)
    speech.wait_for_words("the pinned row", "letter " + PINNED_LETTER.upper())

    def opened(title, field, hint, *keys):
        speech.set_mark()
        key(*keys)
        wait_for("%s open" % title, sd.dialog_named(title))
        # The field's own line, after the dialog's title and text.
        try:
            wait_for("Orca to say the field %r of %s" % (field, title),
                     lambda: any(line.startswith(field) for line in said_since_mark(speech)))
        except Failure as failure:
            raise Failure("%s; Orca said %s" % (failure, said_since_mark(speech))) from None
        if any(hint in line for line in said_since_mark(speech)):
            raise Failure("%s: its empty field read its hint %r: %s" % (title, hint, said_since_mark(speech)))
        key("Escape")
        wait_for("%s closed" % title, lambda: not sd.dialog_named(title)())

    opened("Force a Switcher Letter", "Letter", "Letter (blank to clear)", "space")

    sd.go_to(window, "Snippets")
    new = node_named(window, Atspi.Role.PUSH_BUTTON, "New Snippet")
    focus_and_hear(speech, new, "New Snippet")
    opened("Snippet", "Name", "addr", "space")

    box = sd.numeric_box(window, "Awake", "Length")
    focus_and_hear(speech, box, "Length")
    key("space")
    wait_for("Length's list open", lambda: states(box).contains(S.EXPANDED))
    opened("Custom Keep-Awake Duration", "Duration", "30", "End", "Return")


def check_drop_downs_letters_and_fields(window, speech):
    """The lists, keys, letters and fields above, in turn."""
    check_open_lists_spoken(window, speech)
    check_length_keys_spoken(window, speech)
    check_letters_and_fields_spoken(window, speech)


def main():
    binary = sys.argv[1]
    processes = []
    try:
        window, _ = sd.start_quillon(binary, sys.argv[2], processes,
                                     seed={"breaks.excludedApps": ("strings", [EXCLUDED_APP]),
                                           "jump.forced": ("dictionary", {PINNED_LETTER: PINNED_APP})})
        speech = start_orca(processes)
        check_drop_down_by_keys(window, speech)
        check_every_drop_down_by_keys(window, speech)
        check_chip_remove(window, speech)
        check_drop_downs_letters_and_fields(window, speech)
    finally:
        sd.stop(processes)
    print("ok")
    return 0


if __name__ == "__main__":
    sd.run(main)
