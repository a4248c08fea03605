#!/usr/bin/python3
"""Drives Quillon's settings window the way a screen reader and a keyboard-only
user do: through the accessibility bus (AT-SPI) and real key presses (XTest).

    settings_driver.py QUILLON_BINARY APP_ID

Run by ctest on a desktop of its own (tests/common/on-own-desktop). It starts
the accessibility bus itself (the test's session bus activates nothing), then
Quillon with private folders, whose settings window opens at launch for want
of a tray. Every wait is for the state it needs, bounded; the first failure
ends the run with a message and exit status 1.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PATIENCE = 20.0
S = Atspi.StateType


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=PATIENCE):
    """The condition's first true answer, asked again as events come in
    (the focus listener's among them) until `timeout`."""
    deadline = time.monotonic() + timeout
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        try:
            answer = condition()
        except GLib.Error:
            answer = None
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        context.iteration(False) or time.sleep(0.01)


class FocusWatch:
    """The object the last focus event named, as a screen reader follows it."""

    def __init__(self):
        self.current = None
        self.listener = Atspi.EventListener.new(self.heard)
        self.listener.register("object:state-changed:focused")

    def heard(self, event):
        if event.detail1 == 1:
            self.current = event.source


FOCUS = None


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def states(node):
    return node.get_state_set()


def children(node):
    try:
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return []


def walk(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from walk(child)


def describe(node):
    return "%s %r" % (node.get_role_name(), node.get_name() or "")


def find_window():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is None or "quillon" not in (app.get_name() or "").lower():
            continue
        # Qt gives a top-level widget the role "filler": the active one is ours.
        for window in children(app):
            if window is not None and states(window).contains(S.ACTIVE):
                return window
    return None


# The items inside a list or table are reached by the arrow keys, not by Tab;
# a label whose text the mouse can select takes the focus on a click only.
ITEMS = (Atspi.Role.LIST_ITEM, Atspi.Role.TABLE_CELL, Atspi.Role.TREE_ITEM, Atspi.Role.MENU_ITEM,
         Atspi.Role.LABEL)


def tab_stops(window):
    """What Tab should reach: every enabled, shown control that takes focus."""
    found = {}
    for node in walk(window):
        s = states(node)
        if node.get_role() in ITEMS:
            continue
        if s.contains(S.FOCUSABLE) and s.contains(S.ENABLED) and s.contains(S.VISIBLE) and s.contains(S.SHOWING):
            found[key_of(node)] = describe(node)
    return found


def key_of(node):
    """An object's place: its chain of child indices up to the window."""
    path = []
    while node is not None and node.get_role() not in (Atspi.Role.FRAME, Atspi.Role.APPLICATION):
        path.append(node.get_index_in_parent())
        node = node.get_parent()
    return tuple(reversed(path))


def focused(window):
    node = FOCUS.current
    return node if node is not None and states(node).contains(S.FOCUSED) else None


def cycle(window, forward):
    """The controls Tab (or Shift+Tab) lands on, once round the window."""
    start = wait_for("a focused control", lambda: focused(window))
    first = key_of(start)
    reached = {first: describe(start)}
    previous = first
    for _ in range(400):
        key("Tab" if forward else "shift+Tab")
        now = wait_for("the focus to move on from %s" % reached[previous],
                       lambda: (lambda n: n if n is not None and key_of(n) != previous else None)(focused(window)))
        previous = key_of(now)
        if previous == first:
            return reached
        reached[previous] = describe(now)
    raise Failure("Tab never came back to where it started")


def stored(settings_path, name):
    """The value the settings file holds for `name`; none before it is written."""
    try:
        with open(settings_path, encoding="utf-8") as f:
            value = json.load(f).get(name)
    except (OSError, ValueError):
        return None
    if not isinstance(value, dict):
        return value
    # The file keeps each value with its kind; numbers may be written as text.
    kinds = {"int": int, "double": float}
    return kinds.get(value.get("type"), lambda v: v)(value.get("value"))


def node_named(window, role, name):
    """The object of `role` named `name`; a sidebar row also answers to
    "name, on" and the like."""

    def named(node):
        title = node.get_name() or ""
        return title == name or title.startswith(name + ",")

    return wait_for(
        "%s %r" % (role.value_nick if role else "object", name),
        lambda: next((n for n in walk(window) if (role is None or n.get_role() == role) and named(n)), None),
    )


def do_action(node, names):
    action = node
    available = [action.get_action_name(i) for i in range(action.get_n_actions())]
    for i, name in enumerate(available):
        if name.lower() in names:
            action.do_action(i)
            return
    raise Failure("%s offers %s, none of %s" % (describe(node), available, names))


def check_keyboard(window):
    """Every pane by Ctrl+PgDown; in each, Tab and Shift+Tab reach exactly
    the controls AT-SPI lists."""
    key("ctrl+f")
    wait_for("the search field focused", lambda: focused(window) and focused(window).get_name() == "Search settings")
    seen = []
    for _ in range(20):
        title = window.get_name()
        if title in seen:
            break
        seen.append(title)
        expected = tab_stops(window)
        for forward in (True, False):
            reached = cycle(window, forward)
            if set(reached) != set(expected):
                missing = [expected[k] for k in set(expected) - set(reached)]
                extra = [reached[k] for k in set(reached) - set(expected)]
                raise Failure("%s, %s: Tab missed %s and reached %s" % (
                    title, "Tab" if forward else "Shift+Tab", missing, extra))
            unnamed = [what for what in reached.values() if what.endswith(" ''")]
            if unnamed:
                raise Failure("%s: unnamed Tab stops %s" % (title, unnamed))
        key("ctrl+Next")
        wait_for("the next pane after %s" % title, lambda: window.get_name() != title)
    if len(seen) < 16:
        raise Failure("Ctrl+PgDown reached only %s" % seen)


def check_actions(window, settings_path):
    """One control of each kind, driven by its accessible action or value."""
    do_action(node_named(window, Atspi.Role.PUSH_BUTTON, "Awake"), {"press", "click"})
    wait_for("the Awake pane", lambda: window.get_name() == "Awake")

    timed = node_named(window, Atspi.Role.RADIO_BUTTON, "Timed")
    indefinite = node_named(window, Atspi.Role.RADIO_BUTTON, "Indefinite")
    do_action(timed, {"toggle"})
    wait_for("Timed stored", lambda: (stored(settings_path, "awake.durationMinutes") or 0) > 0)
    if states(indefinite).contains(S.CHECKED) or not states(timed).contains(S.CHECKED):
        raise Failure("after Toggle on Timed the segments read %s/%s" % (
            states(indefinite).contains(S.CHECKED), states(timed).contains(S.CHECKED)))
    do_action(indefinite, {"press"})
    wait_for("Indefinite stored", lambda: stored(settings_path, "awake.durationMinutes") == 0)

    sleep_switch = node_named(window, Atspi.Role.CHECK_BOX, "Allow display to sleep")
    before = bool(stored(settings_path, "awake.allowDisplaySleep"))
    do_action(sleep_switch, {"toggle", "press"})
    wait_for("the switch stored", lambda: bool(stored(settings_path, "awake.allowDisplaySleep")) != before)

    do_action(node_named(window, Atspi.Role.PUSH_BUTTON, "Breaks"), {"press"})
    wait_for("the Breaks pane", lambda: window.get_name() == "Breaks")
    work = node_named(window, Atspi.Role.COMBO_BOX, "Work interval")
    work.get_component_iface().grab_focus()
    wait_for("Work interval focused", lambda: states(work).contains(S.FOCUSED))
    before = stored(settings_path, "breaks.workIntervalMinutes")
    key("Down")
    wait_for("a new work interval stored", lambda: stored(settings_path, "breaks.workIntervalMinutes") != before)

    do_action(node_named(window, Atspi.Role.PUSH_BUTTON, "Focus"), {"press"})
    wait_for("the Focus pane", lambda: window.get_name() == "Focus")
    dim = node_named(window, Atspi.Role.SLIDER, "Dim strength")
    value = dim.get_value_iface()
    if (value.get_minimum_value(), value.get_maximum_value()) != (10, 80):
        raise Failure("Dim strength ranges %s-%s, not the 10-80 %% shown" % (
            value.get_minimum_value(), value.get_maximum_value()))
    value.set_current_value(45)
    wait_for("dim strength stored", lambda: abs((stored(settings_path, "focus.alpha") or 0) - 0.45) < 1e-6)
    if value.get_current_value() != 45:
        raise Failure("Dim strength reads %s after being set to 45" % value.get_current_value())

    search = node_named(window, None, "Search settings")
    search.get_editable_text_iface().set_text_contents("battery")
    wait_for("the search leaving Awake and Notch", lambda: shown_rows(window) == ["Awake", "Notch"])


def shown_rows(window):
    names = []
    for node in walk(window):
        name = node.get_name() or ""
        base = name.split(",")[0]
        if node.get_role() == Atspi.Role.PUSH_BUTTON and base in ("Awake", "Notch", "Snap", "Jump", "Breaks"):
            if states(node).contains(S.SHOWING) and states(node).contains(S.VISIBLE):
                names.append(base)
    return sorted(set(names))


def bus_owned(name):
    return subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:" + name],
        capture_output=True, text=True).stdout.strip().endswith("true")


def main():
    global FOCUS
    binary = sys.argv[1]
    processes = []
    try:
        processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]))
        wait_for("the accessibility bus", lambda: bus_owned("org.a11y.Bus"))
        home = tempfile.mkdtemp(prefix="quillon-a11y.")
        os.makedirs(home + "/config/Quillon")
        settings_path = home + "/config/Quillon/" + sys.argv[2] + ".json"
        env = dict(os.environ, XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state",
                   XDG_DATA_HOME=home + "/data", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        processes.append(subprocess.Popen([binary], env=env))
        Atspi.init()
        FOCUS = FocusWatch()
        window = wait_for("the settings window on the accessibility bus", find_window, timeout=60)
        check_keyboard(window)
        check_actions(window, settings_path)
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
