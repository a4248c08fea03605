#!/usr/bin/python3
"""What Orca says as a keyboard user works Quillon's settings window.

    orca_driver.py QUILLON_BINARY APP_ID

Run by ctest on a desktop of its own. It starts the accessibility bus and
Quillon as settings_driver.py does, then Debian's Orca with private folders
and speech passed back line by line through a pipe (orca_speaking.py), and
waits for the words each key should bring as they arrive. Every wait is
bounded; the first failure ends the run with Orca's words so far and exit
status 1.

Qt hands every key to the accessibility registry first, for Orca to see or
take, and waits 100 ms for the answer; on a busy machine Orca can be slower,
and Qt then logs `keyEventError ... NoReply` and delivers the key to Quillon
all the same. Orca sees that key late or not at all, and reads what the key
brought without knowing a key brought it: its words may then be fewer or
others. Such a step is told apart from a wrong word: the failure names the
time-out. A step that judges what Orca said, rather than only waiting for a
word, is undone and done once more after such a time-out (never twice): the
key itself is not sent again, as it did reach Quillon, and a second press
would act twice (a list opened and closed again).
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import settings_driver as sd  # noqa: E402
from settings_driver import Atspi, Failure, GLib, S, go_to, key, node_named, states, wait_for  # noqa: E402
from panes_driver import CHIP_PANES  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# An app no desktop need have installed: its chip shows it by its id.
EXCLUDED_APP = "org.example.Editor"


class OrcaMissedKey(Failure):
    """A step failed after Qt's wait for Orca's answer to a key timed out."""


def wait_on_events(what, condition, timeout=sd.PATIENCE):
    """The condition's first true answer, asked again each time an event
    comes in (a line Orca says, an accessibility event), until `timeout`:
    nothing is asked between events."""
    return wait_for(what, condition, timeout, events_only=True)


class KeyTimeouts:
    """Qt's `keyEventError ... NoReply` lines in Quillon's standard error:
    keys whose answer from Orca came too late."""

    def __init__(self, path):
        self.path = path

    def count(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return sum(1 for line in f if "keyEventError" in line and "NoReply" in line)
        except OSError:
            return 0


class Speech:
    """Orca's utterances as it says them: "SPEECH OUTPUT: 'words'", each a
    line through a pipe, taken in as the main loop hears of it."""

    PREFIX = "SPEECH OUTPUT: '"

    def __init__(self, fd, timeouts):
        self.lines = []
        self.arrivals = []
        self.partial = b""
        self.mark = 0
        self.timeouts = timeouts
        self.timeouts_at_mark = 0
        self.fd = fd
        GLib.io_add_watch(GLib.IOChannel.unix_new(fd), GLib.PRIORITY_DEFAULT,
                          GLib.IOCondition.IN | GLib.IOCondition.HUP, self.readable)

    def readable(self, _channel, condition):
        data = os.read(self.fd, 65536) if condition & GLib.IOCondition.IN else b""
        if not data:
            return False
        *whole, self.partial = (self.partial + data).split(b"\n")
        now = time.monotonic()
        for line in whole:
            line = line.decode("utf-8", "replace")
            self.lines.append(line)
            if line.startswith(self.PREFIX):
                self.arrivals.append(now)
        return True

    def when_said(self, words):
        """When the first line since the mark holding `words` came in."""
        for index, said in enumerate(self.since_mark()):
            if words in said:
                return self.arrivals[self.mark + index]
        return None

    def said(self):
        return [line[len(self.PREFIX):].rstrip("'") for line in self.lines if line.startswith(self.PREFIX)]

    def since_mark(self):
        return self.said()[self.mark:]

    def set_mark(self):
        """Later waits hear only what is said from now on."""
        self.mark = len(self.said())
        self.timeouts_at_mark = self.timeouts.count()

    def key_missed(self):
        """Orca's key handling timed out for a key sent since the mark."""
        return self.timeouts.count() > self.timeouts_at_mark

    def fail(self, message):
        """A failure of the step since the mark, told apart when Orca missed
        a key meanwhile."""
        if self.key_missed():
            return OrcaMissedKey("Orca's key handling timed out (Qt's keyEventError NoReply) during this "
                                 "step, so it read what followed without its key: %s" % message)
        return Failure(message)

    def wait_for_words(self, what, words):
        def heard():
            return any(words in said for said in self.since_mark())
        try:
            wait_on_events("Orca to say %r (%s)" % (words, what), heard)
        except Failure as failure:
            raise self.fail("%s; Orca said %s" % (failure, self.since_mark())) from None


def once_more_if_orca_missed_a_key(what, step):
    """Runs `step`, which starts from where it can be run again; where Orca's
    key handling timed out in it, once more (the time-out is said)."""
    try:
        return step()
    except OrcaMissedKey as missed:
        print("note: %s: %s; the step is done once more" % (what, missed), flush=True)
    return step()


def start_orca(processes, timeouts):
    """Orca with HOME and XDG folders of its own; what it says once it has
    greeted (it listens to the bus from then on)."""
    home = tempfile.mkdtemp(prefix="quillon-orca.")
    for sub in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/runtime", GSETTINGS_BACKEND="memory")
    reading, writing = os.pipe()
    speech = Speech(reading, timeouts)
    processes.append(subprocess.Popen(
        [sys.executable, os.path.join(HERE, "orca_speaking.py"), os.path.join(home, "speech.log"),
         os.path.join(home, "debug.out"), str(writing)],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writing,)))
    os.close(writing)
    wait_on_events("Orca to start", lambda: speech.said(), timeout=60)
    return speech


def focus_and_hear(speech, node, name):
    """Gives `node` the focus and waits until Orca has said its name, and
    for a drop-down its value too (Orca says that on a line of its own, which
    would otherwise come after the mark of whatever is waited for next):
    from then on Orca follows Quillon."""
    if states(node).contains(S.FOCUSED):
        # Focused already: the focus leaves first, or it would not arrive.
        key("shift+Tab")
        wait_for("the focus off %s" % name, lambda: not states(node).contains(S.FOCUSED))
    speech.set_mark()
    node.get_component_iface().grab_focus()
    wait_for("%s focused" % name, lambda: states(node).contains(S.FOCUSED))
    speech.wait_for_words("the focus on %s" % name, name)
    if node.get_role() == Atspi.Role.COMBO_BOX and sd.combo_text(node):
        speech.wait_for_words("the value of %s" % name, sd.combo_text(node))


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


def check_picker_no_matches(window, speech):
    """A search that leaves no row says "No matches.", and so does Return
    there, which picks nothing."""
    pane, add_name = CHIP_PANES[0]
    sheet = open_picker_by_keys(window, speech, pane, add_name)
    speech.set_mark()
    key("z", "q")
    wait_for("%s: \"zq\" in the search" % pane, lambda: search_text(sheet) == "zq")
    speech.wait_for_words("%s: a search with no match" % pane, "No matches.")
    speech.set_mark()
    key("Return")
    speech.wait_for_words("%s: Return with no match" % pane, "No matches.")
    close_picker(speech, sheet, pane, add_name, "Escape")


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
    # Next itself on the last step: the keyboard goes on to the finale's
    # heading, not to whatever follows the hidden button.
    next_button = node_named(window, Atspi.Role.PUSH_BUTTON, "Next")
    focus_and_hear(speech, next_button, "Next")
    speech.set_mark()
    key("space")
    wait_for("the finale's heading focused", lambda: focused_heading(window, "Done"))
    speech.wait_for_words("Next to the finale", "All set, Done")
    done = node_named(window, Atspi.Role.PUSH_BUTTON, "Done")
    focus_and_hear(speech, done, "Done")
    tour_ended(window, speech, "Return on Done", "Return")


def tour_ended(window, speech, what, end_key):
    """`end_key` ends the tour: the General pane shows with the keyboard on
    a named control of its own, which Orca says, and nothing of the tour is
    left in the window's tree. Prints how long Orca took."""
    speech.set_mark()
    sent = time.monotonic()
    key(end_key)
    wait_for("%s: the General pane" % what, lambda: window.get_name() == "General")
    control = wait_for("%s: a control focused" % what, lambda: sd.focused(window))
    name = control.get_name() or ""
    if not name or control.get_role() == Atspi.Role.PAGE_TAB:
        raise Failure("%s: the keyboard went to %s, not to a control of General" % (what, sd.describe(control)))
    left = [sd.describe(n) for n in sd.walk(window)
            if (n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "Skip the tour")
            or (n.get_role() == Atspi.Role.HEADING and re.search(r", (\d+ of 14|Done)$", n.get_name() or ""))]
    if left:
        raise Failure("%s: the tour's %s still in the tree" % (what, left))
    speech.wait_for_words("%s: the control it lands on" % what, name)
    print("%s: Orca said %r %.2f s after the key" % (what, name, speech.when_said(name) - sent), flush=True)


def check_tour_skipped(window, speech):
    """Space on "Skip the tour" ends it as Done does."""
    go_to(window, "General")
    take = node_named(window, Atspi.Role.PUSH_BUTTON, "Take the Tour")
    focus_and_hear(speech, take, "Take the Tour")
    speech.set_mark()
    key("Return")
    welcome = wait_for("the welcome card's heading focused", lambda: focused_heading(window, ", 1 of 14"))
    speech.wait_for_words("Take the Tour", welcome.get_name())
    skip = node_named(window, Atspi.Role.PUSH_BUTTON, "Skip the tour")
    focus_and_hear(speech, skip, "Skip the tour")
    tour_ended(window, speech, "Space on Skip the tour", "space")


def check_tour_unspoken_progress(speech, start):
    """The tour's place is in its headings; nothing reads it as a percentage."""
    said = [line for line in speech.said()[start:] if "percent" in line]
    if said:
        raise Failure("the tour was read as a percentage: %s" % said)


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


def open_list_spoken(window, speech, pane, name, after_change):
    """Space on the drop-down `name` opens its list, spoken with the
    drop-down's name and the entry it opens on; with `after_change`, right
    after Down changed the closed drop-down from its first entry."""
    box = sd.numeric_box(window, pane, name)

    def closed():
        return not states(box).contains(S.EXPANDED)

    def step():
        if not closed():
            key("Escape")
            wait_for("%s's list closed" % name, closed)
        if after_change:
            items = sd.combo_items(box)
            titles = [i.get_name() for i in items]
            sd.do_action(items[0], {"press"})
            wait_for("%s at %r" % (name, titles[0]), lambda: sd.combo_text(box) == titles[0])
        focus_and_hear(speech, box, name)
        if after_change:
            speech.set_mark()
            key("Down")
            wait_for("%s at %r" % (name, titles[1]), lambda: sd.combo_text(box) == titles[1])
            speech.wait_for_words("Down on %s" % name, titles[1])
        current = sd.combo_text(box)
        speech.set_mark()
        key("space")
        wait_for("%s's list open" % name, lambda: states(box).contains(S.EXPANDED))
        speech.wait_for_words("%s opened" % name, current)
        # The list's name may come on a line of its own, before or after.
        try:
            wait_on_events("%s's name as its list opens" % name,
                           lambda: any(name in line for line in said_since_mark(speech)))
        except Failure:
            raise speech.fail("%s opened as %s, without its name" % (name, said_since_mark(speech))) from None
        key("Escape")
        wait_for("%s's list closed" % name, closed)

    what = "%s opened%s" % (name, " after a change" if after_change else "")
    once_more_if_orca_missed_a_key(what, step)


def check_open_lists_spoken(window, speech):
    """Each drop-down's list, opened as the focus arrives and opened right
    after a change, is read with the drop-down's name and its entry."""
    for after_change in (False, True):
        for pane, name, _, _ in sd.DROP_DOWNS:
            open_list_spoken(window, speech, pane, name, after_change)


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
    # The value comes on a line of its own, after the name.
    speech.wait_for_words("the value of Length", first)


def check_length_keys_spoken(window, speech):
    """On Awake's Length: End and Page Down reach the last preset, Down there
    says nothing of a change that was not, and the first arrow after the
    focus arrives is spoken as the next one is."""
    box = sd.numeric_box(window, "Awake", "Length")
    titles = [i.get_name() for i in sd.combo_items(box)]
    presets = [t for t in titles if not t.endswith("…")]
    last = presets[-1]
    for end_key in ("End", "Page_Down"):
        once_more_if_orca_missed_a_key("Length at its first preset",
                                       lambda: length_from_first(speech, box, presets[0]))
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
    once_more_if_orca_missed_a_key("Length at its first preset",
                                   lambda: length_from_first(speech, box, presets[0]))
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
    errors = tempfile.NamedTemporaryFile(prefix="quillon-orca-stderr.", suffix=".log", delete=False)
    try:
        window, _ = sd.start_quillon(binary, sys.argv[2], processes,
                                     seed={"breaks.excludedApps": ("strings", [EXCLUDED_APP]),
                                           "jump.forced": ("dictionary", {PINNED_LETTER: PINNED_APP})},
                                     files=picker_entries(), stderr=errors)
        timeouts = KeyTimeouts(errors.name)
        speech = start_orca(processes, timeouts)
        check_drop_down_by_keys(window, speech)
        check_every_drop_down_by_keys(window, speech)
        check_chip_remove(window, speech)
        check_drop_downs_letters_and_fields(window, speech)
        check_picker_no_matches(window, speech)
        check_picker_speech(window, speech)
        start = len(speech.said())
        check_tour_speech(window, speech)
        check_tour_skipped(window, speech)
        check_tour_unspoken_progress(speech, start)
        check_how_it_works_speech(window, speech)
        print("Orca's key handling timed out %d times (Qt's keyEventError NoReply)" % timeouts.count())
    finally:
        sd.stop(processes)
        errors.close()
        # Quillon's own lines, for whoever reads the test's log.
        with open(errors.name, encoding="utf-8", errors="replace") as f:
            sys.stderr.write(f.read())
        os.unlink(errors.name)
    print("ok")
    return 0


if __name__ == "__main__":
    sd.run(main)
