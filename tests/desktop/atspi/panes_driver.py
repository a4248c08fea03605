#!/usr/bin/python3
"""What a screen reader meets in the settings panes, as tables over them:
every app chip's Remove is a named push button inside a plain chip, and
adding an app by keys leaves the focus on "+ Add"; "How it works" is an
expandable button that says whether it is open; a Snap row and a snippet row
describe what is drawn beside their names; a segment names its group; a
drop-down's open list is named after it and opens on its entry; a Jump row
says its letter; an empty field is named and not described by its hint.

    panes_driver.py QUILLON_BINARY APP_ID

Run by ctest on a desktop of its own (tests/common/on-own-desktop), with the
helpers of settings_driver.py. Every wait is for the state it needs, bounded.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import settings_driver as sd  # noqa: E402
from settings_driver import Atspi, Failure, S, children, describe, do_action, go_to, key, node_named, \
    states, wait_for, walk  # noqa: E402

# Each pane with a list of apps, and what its "+ Add" is called.
CHIP_PANES = (
    ("Breaks", "Add an App"),
    ("Awake", "Add an App"),
    ("Sweep", "Add an App"),
    ("Clipboard", "Add an App"),
    ("Auto-Quit", "Add an App"),
    ("Jump", "Add an app to ignore"),
)

# The panes with a "How it works" section.
FEATURE_PANES = ("Notch", "Snap", "Swipe", "Jump", "Breaks", "Focus", "Awake", "Sweep", "Auto-Quit",
                 "Clipboard", "Snippets", "Shelf", "OCR", "Color")

# Each segmented choice: its pane, its group's name and one of its segments.
SEGMENT_GROUPS = (
    ("General", "Settings profile", None),
    ("Awake", "Mode", "Timed"),
    ("Sweep", "Mode", "Quit only listed"),
    ("Sweep", "Detection", "Thorough"),
    ("Auto-Quit", "Mode", "Quit only listed"),
    ("Clipboard", "List", None),
    ("Swipe", "Show the desktop number", "On screen"),
)

SNIPPET = {"id": "6F1D2C3B-0A4E-4B8F-9C1D-2E3F4A5B6C7D", "trigger": "addr",
           "body": "12 Harbour Road\nSecond line"}


def focused_node(window):
    return sd.focused(window)


def showing_buttons(window, prefix):
    return [n for n in walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON
            and (n.get_name() or "").startswith(prefix) and states(n).contains(S.SHOWING)]


def check_chips(window):
    """In each pane: "+ Add", Return, Return in the picker adds its first
    row; the focus is back on "+ Add", and the new chip's Remove is a push
    button named after the app, in a chip that is no window of its own."""
    for pane, add_name in CHIP_PANES:
        go_to(window, pane)
        add = node_named(window, Atspi.Role.PUSH_BUTTON, add_name)
        before = {n.get_name() for n in showing_buttons(window, "Remove ")}
        add.get_component_iface().grab_focus()
        wait_for("%s: + Add focused" % pane, lambda: states(add).contains(S.FOCUSED))
        key("Return")
        sheet = sd.picker_window()
        search = node_named(sheet, None, "Search installed apps")
        wait_for("%s: the picker's search focused" % pane, lambda: states(search).contains(S.FOCUSED))
        first = wait_for("%s: rows in the picker" % pane, lambda: sd.picker_rows(sheet))[0]
        wait_for("%s: the first row shown selected" % pane, lambda: states(first).contains(S.SELECTED))
        name = first.get_name()
        key("Return")
        remove = wait_for("%s: a chip for %r" % (pane, name), lambda: next(
            (n for n in showing_buttons(window, "Remove ") if n.get_name() not in before), None))
        if remove.get_name() != "Remove " + name:
            raise Failure("%s: added %r, its chip's cross is %s" % (pane, name, describe(remove)))
        wait_for("%s: the focus back on %s after the pick" % (pane, add_name), lambda: (
            lambda n: n is not None and n.get_name() == add_name
            and n.get_role() == Atspi.Role.PUSH_BUTTON)(focused_node(window)))
        chip = remove.get_parent()
        if chip.get_role() != Atspi.Role.FILLER or chip.get_name() != name:
            raise Failure("%s: the cross of %r sits in %s, not a chip named after the app" % (
                pane, name, describe(chip)))
        # Tab from "+ Add" goes on, never back into the search.
        remove.get_component_iface().grab_focus()
        wait_for("%s: the cross focusable" % pane, lambda: states(remove).contains(S.FOCUSED))
        # Removed again by its action: the next pane starts from the same list.
        do_action(remove, {"press"})
        wait_for("%s: the chip for %r gone" % (pane, name),
                 lambda: all(n.get_name() != remove_name(name) for n in showing_buttons(window, "Remove ")))


def remove_name(app):
    return "Remove " + app


def check_how_it_works(window):
    """Every feature pane's "How it works" is expandable, says whether it
    is expanded, and its press flips that."""
    for pane in FEATURE_PANES:
        go_to(window, pane)
        button = node_named(window, Atspi.Role.PUSH_BUTTON, "How it works")
        if not states(button).contains(S.EXPANDABLE):
            raise Failure("%s: \"How it works\" is not expandable" % pane)
        was = states(button).contains(S.EXPANDED)
        for _ in range(2):
            do_action(button, {"press"})
            wait_for("%s: \"How it works\" %s" % (pane, "collapsed" if was else "expanded"),
                     lambda: states(button).contains(S.EXPANDED) != was)
            was = not was


# "Super + Alt + ←", and what follows a comma ("used by another program").
CHORD = re.compile(r"^\w+( \+ [^,]+)+(, .+)?$")


def check_descriptions(window):
    """A Snap row describes its chord; a snippet row its body."""
    go_to(window, "Snap")
    node_named(window, Atspi.Role.PUSH_BUTTON, "Left")
    rows = [n for n in walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON
            and CHORD.match(n.get_description() or "")]
    names = [n.get_name() for n in rows]
    if len(rows) < 16 or "Left" not in names or "Right" not in names:
        raise Failure("Snap: the rows describing their chord are %s" % names)
    # Each says the chord its key chip shows.
    for row in rows:
        shown = [n.get_name() for n in walk(row) if n.get_name()]
        if not any(row.get_description().split(",")[0] == name for name in shown):
            raise Failure("Snap: %s is described as %r, its chips show %s" % (
                describe(row), row.get_description(), shown))

    go_to(window, "Snippets")
    row = node_named(window, Atspi.Role.PUSH_BUTTON, ":" + SNIPPET["trigger"])
    if row.get_description() != SNIPPET["body"].split("\n")[0]:
        raise Failure("Snippets: :%s is described as %r" % (SNIPPET["trigger"], row.get_description()))


def check_segment_groups(window):
    """Each segment is labelled by its group, as a screen reader names the
    group when the focus enters it."""
    for pane, group, segment in SEGMENT_GROUPS:
        go_to(window, pane)
        if segment is not None:
            node_named(window, Atspi.Role.RADIO_BUTTON, segment)
        radios = wait_for("%s: the %s segments" % (pane, group), lambda: [
            n for n in walk(window) if n.get_role() == Atspi.Role.RADIO_BUTTON
            and n.get_parent() is not None and n.get_parent().get_name() == group])
        for radio in radios:
            labels = [relation.get_target(i).get_name()
                      for relation in radio.get_relation_set()
                      if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
                      for i in range(relation.get_n_targets())]
            if labels != [group]:
                raise Failure("%s: segment %s is labelled by %s, not %r" % (pane, describe(radio), labels, group))


# The pinned letter of an app no desktop need have installed: its row shows its id.
PINNED_APP, PINNED_LETTER = "org.example.Editor", "m"


def quillon_top(title):
    """A window of Quillon's titled `title`, once it shows."""
    return wait_for("the window %r" % title, sd.dialog_named(title))


def open_by_key(window, pane, role, name, *keys):
    """Focuses `name` in `pane` and presses `keys` there."""
    go_to(window, pane)
    node = node_named(window, role, name)
    wait_for("%s enabled" % name, lambda: states(node).contains(S.ENABLED))
    node.get_component_iface().grab_focus()
    wait_for("%s focused" % name, lambda: states(node).contains(S.FOCUSED))
    key(*keys)


def open_custom_duration(window):
    sd.numeric_box(window, "Awake", "Length")
    open_by_key(window, "Awake", Atspi.Role.COMBO_BOX, "Length", "space")
    box = node_named(window, Atspi.Role.COMBO_BOX, "Length")
    wait_for("Length's list open", lambda: states(box).contains(S.EXPANDED))
    key("End", "Return")


# Each field that shows a hint while empty: how it is reached, the window it
# is in (None: the settings window), its name and the hint it shows.
HINTED_FIELDS = (
    (lambda window: None, None, "Search settings", "Search"),
    (lambda window: open_by_key(window, "Snippets", Atspi.Role.PUSH_BUTTON, "New Snippet", "space"),
     "Snippet", "Name", "addr"),
    (open_custom_duration, "Custom Keep-Awake Duration", "Duration", "30"),
    (lambda window: open_by_key(window, "Jump", Atspi.Role.PUSH_BUTTON, PINNED_APP, "space"),
     "Force a Switcher Letter", "Letter", "Letter (blank to clear)"),
)


def check_hinted_fields(window):
    """An empty field is named, holds no text and is not described by the
    hint it shows: a screen reader would read "30" as typed in."""
    for open_it, title, name, hint in HINTED_FIELDS:
        open_it(window)
        where = quillon_top(title) if title else window
        field = node_named(where, Atspi.Role.TEXT, name)
        said = (field.get_name(), field.get_description(), sd.combo_text(field))
        if said != (name, "", ""):
            raise Failure("the empty field %r reads as name, description, text %s (its hint is %r)" % (
                name, said, hint))
        if title:
            key("Escape")
            wait_for("%s closed by Escape" % title, lambda: not sd.dialog_named(title)())


def check_jump_rows(window):
    """A Jump row names its app and says its letter: pinned ("letter M") or
    given while the app runs; the keycaps drawn on the row are no text."""
    go_to(window, "Jump")
    row = node_named(window, Atspi.Role.PUSH_BUTTON, PINNED_APP)
    if row.get_description() != "letter " + PINNED_LETTER.upper():
        raise Failure("Jump: the row of %s is described as %r" % (PINNED_APP, row.get_description()))
    rows = [n for n in walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON
            and (n.get_description() or "").startswith("letter ")]
    for each in rows:
        if not re.match(r"^letter [A-Z0-9](, automatic)?$", each.get_description()):
            raise Failure("Jump: %s is described as %r" % (describe(each), each.get_description()))


def open_list_of(box):
    """The pop-up list of the drop-down `box` while it shows: the box's one
    child then (closed, its child is the group of its entries)."""
    def find():
        box.clear_cache()
        shown = [c for c in children(box) if c is not None and c.get_role() == Atspi.Role.LIST
                 and states(c).contains(S.SHOWING)]
        return shown[0] if len(shown) == 1 else None
    return find


def check_open_lists(window):
    """Every drop-down's pop-up list is named after the drop-down, and the
    entry it opens on is the box's."""
    for pane, name, _, _ in sd.DROP_DOWNS:
        box = sd.numeric_box(window, pane, name)
        current = sd.combo_text(box)
        do_action(box, {"press"})
        wait_for("%s's list open" % name, lambda: states(box).contains(S.EXPANDED))
        shown = wait_for("%s's open list" % name, open_list_of(box))
        if shown.get_name() != name:
            raise Failure("%s's open list is named %r" % (name, shown.get_name()))
        chosen = [c.get_name() for c in children(shown) if c is not None and states(c).contains(S.SELECTED)]
        if chosen != [current]:
            raise Failure("%s: the open list marks %s, the box reads %r" % (name, chosen, current))
        key("Escape")
        wait_for("%s's list closed" % name, lambda: not states(box).contains(S.EXPANDED))


def main():
    binary = sys.argv[1]
    processes = []
    try:
        processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]))
        wait_for("the accessibility bus", lambda: sd.bus_owned("org.a11y.Bus"))
        home = tempfile.mkdtemp(prefix="quillon-a11y.")
        os.makedirs(home + "/config/Quillon")
        os.makedirs(home + "/data/Quillon")
        with open(home + "/data/Quillon/Snippets.json", "w", encoding="utf-8") as f:
            json.dump([SNIPPET], f)
        with open(home + "/config/Quillon/" + sys.argv[2] + ".json", "w", encoding="utf-8") as f:
            json.dump({"jump.forced": {"type": "dictionary", "value": {PINNED_LETTER: PINNED_APP}}}, f)
        env = dict(os.environ, XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state",
                   XDG_DATA_HOME=home + "/data", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        processes.append(subprocess.Popen([binary], env=env))
        Atspi.init()
        # A call to the application is answered after the work it asks for
        # (a pane relaid out, a chip rebuilt): on a loaded machine that can
        # take longer than the library's 0.8 s before it calls the call lost.
        Atspi.set_timeout(10000, 60000)
        sd.FOCUS = sd.FocusWatch()
        window = wait_for("the settings window on the accessibility bus", sd.find_window, timeout=60)
        check_chips(window)
        check_how_it_works(window)
        check_descriptions(window)
        check_segment_groups(window)
        check_open_lists(window)
        check_jump_rows(window)
        check_hinted_fields(window)
    finally:
        for process in reversed(processes):
            process.terminate()
            process.wait(10)
    print("ok")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
