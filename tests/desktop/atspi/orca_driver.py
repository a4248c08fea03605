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
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import settings_driver as sd  # noqa: E402
from settings_driver import Atspi, Failure, S, go_to, key, node_named, states, wait_for  # noqa: E402
from panes_driver import CHIP_PANES  # noqa: E402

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


# Apps of the test's own, so a search finds the same rows on any machine:
# "im" finds ImageMagick and Vim, with other rows narrowed away before them.
PICKER_APPS = {"com.github.hluk.copyq": "CopyQ", "display-im6.q16": "ImageMagick",
               "mpv": "mpv Media Player", "vim": "Vim"}


def picker_entries():
    return {"data/applications/%s.desktop" % app_id:
            "[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\n" % name
            for app_id, name in PICKER_APPS.items()}


def selected_row(sheet):
    return next((r for r in sd.picker_rows(sheet) if states(r).contains(S.SELECTED)), None)


def search_text(sheet):
    text = node_named(sheet, None, "Search installed apps").get_text_iface()
    return text.get_text(0, text.get_character_count())


def hear_the_selected_app(speech, sheet, what, keys, moved):
    """Presses `keys` in the picker's search; once they are all in and the
    row shown selected is one `moved` accepts, Orca says that app (the app
    spoken is the app a Return would add). Answers the selected row's name."""
    before = selected_row(sheet)
    before = before.get_name() if before is not None else None
    typed = search_text(sheet) + "".join(k for k in keys if len(k) == 1)
    speech.set_mark()
    key(*keys)
    wait_for("%s: %r in the search" % (what, typed), lambda: search_text(sheet) == typed)
    row = wait_for("%s: the selection after %s" % (what, " ".join(keys)),
                   lambda: (lambda r: r if r is not None and moved(r.get_name()) else None)(selected_row(sheet)))
    name = row.get_name()
    if name != before:
        speech.wait_for_words("%s: %s" % (what, " ".join(keys)), name)
    return name


def open_picker_by_keys(window, speech, pane, add_name):
    go_to(window, pane)
    add = node_named(window, Atspi.Role.PUSH_BUTTON, add_name)
    if not states(add).contains(S.FOCUSED):
        focus_and_hear(speech, add, add_name)
    speech.set_mark()
    key("Return")
    sheet = sd.picker_window()
    speech.wait_for_words("%s: the picker's search" % pane, "Search installed apps")
    wait_for("%s: a row shown selected" % pane, lambda: selected_row(sheet))
    return sheet


def close_picker(speech, sheet, pane, add_name, closing_key):
    """`closing_key` closes the picker; Orca follows the focus back to the
    pane's "+ Add"."""
    speech.set_mark()
    key(closing_key)
    speech.wait_for_words("%s: the focus back after %s" % (pane, closing_key), add_name)

    def gone():
        try:
            return not states(sheet).contains(S.SHOWING)
        except Exception:  # noqa: BLE001 - a window already off the bus is gone too
            return True
    wait_for("%s: the picker closed" % pane, gone)


def check_picker_speech(window, speech):
    """In every pane that adds apps: "mpv" says mpv, the one match, and
    Return adds it; "im" then Down and Up say each app as it is selected."""
    for pane, add_name in CHIP_PANES:
        sheet = open_picker_by_keys(window, speech, pane, add_name)
        mpv = PICKER_APPS["mpv"]
        hear_the_selected_app(speech, sheet, pane, ("m", "p", "v"), lambda n: n == mpv)
        shown = [r.get_name() for r in sd.picker_rows(sheet)]
        if shown != [mpv]:
            raise Failure("%s: \"mpv\" shows %s" % (pane, shown))
        close_picker(speech, sheet, pane, add_name, "Return")
        chip = wait_for("%s: a chip for %s" % (pane, mpv), lambda: next(
            (n for n in sd.walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON
             and n.get_name() == "Remove " + mpv and states(n).contains(S.SHOWING)), None))

        sheet = open_picker_by_keys(window, speech, pane, add_name)
        first = hear_the_selected_app(speech, sheet, pane, ("i", "m"), lambda n: True)
        shown = [r.get_name() for r in sd.picker_rows(sheet)]
        if "ImageMagick" not in shown or "Vim" not in shown or "CopyQ" in shown:
            raise Failure("%s: \"im\" shows %s" % (pane, shown))
        second = hear_the_selected_app(speech, sheet, pane + " after im", ("Down",), lambda n: n != first)
        hear_the_selected_app(speech, sheet, pane + " after im, Down", ("Up",), lambda n: n != second)
        close_picker(speech, sheet, pane, add_name, "Escape")
        # The next pane starts from the same list.
        sd.do_action(chip, {"press"})
        wait_for("%s: the chip for %s gone" % (pane, mpv), lambda: not any(
            n.get_name() == "Remove " + mpv and states(n).contains(S.SHOWING) for n in sd.walk(window)))


def focused_heading(window, suffix):
    return next((n for n in sd.walk(window) if n.get_role() == Atspi.Role.HEADING
                 and (n.get_name() or "").endswith(suffix) and states(n).contains(S.FOCUSED)), None)


def check_tour_speech(window, speech):
    """"Take the Tour" and every Next after it say the card's title and
    place ("Snap, 2 of 14"); so does Return on "Skip the tour", which
    answers Next as it does everywhere in the tour."""
    go_to(window, "General")
    take = node_named(window, Atspi.Role.PUSH_BUTTON, "Take the Tour")
    focus_and_hear(speech, take, "Take the Tour")
    speech.set_mark()
    key("Return")
    welcome = wait_for("the welcome card's heading focused", lambda: focused_heading(window, ", 1 of 14"))
    speech.wait_for_words("Take the Tour", welcome.get_name())
    for k in range(2, 15):
        if k == 3:
            skip = node_named(window, Atspi.Role.PUSH_BUTTON, "Skip the tour")
            focus_and_hear(speech, skip, "Skip the tour")
        speech.set_mark()
        key("Return")
        heading = wait_for("card %d's heading focused" % k, lambda: focused_heading(window, ", %d of 14" % k))
        if k == 2 and heading.get_name() != "Snap, 2 of 14":
            raise Failure("the first step's heading is %s" % sd.describe(heading))
        speech.wait_for_words("Next to card %d" % k, heading.get_name())
    speech.set_mark()
    key("Return")
    speech.wait_for_words("Next to the finale", "All set, Done")
    key("Return")
    wait_for("the tour done", lambda: window.get_name() == "General")


STATE_WORDS = re.compile(r"\b(expanded|collapsed)\b")


def check_how_it_works_speech(window, speech):
    """Arriving on "How it works" says its state once; each press by Space
    or Return says the new state, once."""
    go_to(window, "Snap")
    button = node_named(window, Atspi.Role.PUSH_BUTTON, "How it works")
    expanded = states(button).contains(S.EXPANDED)
    word = "expanded" if expanded else "collapsed"
    focus_and_hear(speech, button, "How it works")
    speech.wait_for_words("the state on arrival", word)
    # The search field's name marks where what the button says ends.
    said = words_until(speech, window, "Search settings")
    if said != [word]:
        raise Failure("arriving on \"How it works\" says %s" % said)

    focus_and_hear(speech, button, "How it works")
    speech.set_mark()
    start = speech.mark
    heard = []
    for press in ("space", "Return", "space"):
        expanded = not expanded
        heard.append("expanded" if expanded else "collapsed")
        speech.set_mark()
        key(press)
        wait_for("How it works %s by %s" % (heard[-1], press),
                 lambda: states(button).contains(S.EXPANDED) == expanded)
        speech.wait_for_words("%s on How it works" % press, heard[-1])
    speech.mark = start
    said = words_until(speech, window, "Search settings")
    if said != heard:
        raise Failure("presses on \"How it works\" said %s, not %s" % (said, heard))


def words_until(speech, window, name):
    """The state words Orca said from the mark until the focus reached
    `name` (moved there now, its name heard)."""
    search = node_named(window, None, name)
    start = speech.mark
    search.get_component_iface().grab_focus()
    wait_for("%s focused" % name, lambda: states(search).contains(S.FOCUSED))
    speech.wait_for_words("the focus on %s" % name, name)
    said = speech.said()[start:]
    end = next(i for i, line in enumerate(said) if name in line)
    return [w for line in said[:end] for w in STATE_WORDS.findall(line)]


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
                                           "jump.forced": ("dictionary", {PINNED_LETTER: PINNED_APP})},
                                     files=picker_entries())
        speech = start_orca(processes)
        check_drop_down_by_keys(window, speech)
        check_every_drop_down_by_keys(window, speech)
        check_chip_remove(window, speech)
        check_drop_downs_letters_and_fields(window, speech)
        check_picker_speech(window, speech)
        check_tour_speech(window, speech)
        check_how_it_works_speech(window, speech)
    finally:
        sd.stop(processes)
    print("ok")
    return 0


if __name__ == "__main__":
    sd.run(main)
