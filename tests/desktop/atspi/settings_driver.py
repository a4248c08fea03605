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


def wait_for(what, condition, timeout=PATIENCE, events_only=False):
    """The condition's first true answer, asked again as events come in
    (the focus listener's among them) until `timeout`. With `events_only`,
    asked only as events come in: for a condition that nothing but an event
    of this process's main loop can change."""
    deadline = time.monotonic() + timeout
    context = GLib.MainContext.default()
    # Wakes a wait on events alone at the deadline.
    expiry = GLib.timeout_add(int(timeout * 1000) + 1, lambda: False) if events_only else None
    try:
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
            if events_only:
                context.iteration(True)
            else:
                context.iteration(False) or time.sleep(0.01)
    finally:
        if expiry is not None and time.monotonic() <= deadline:
            GLib.source_remove(expiry)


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


class Activations:
    """The names of the windows the bus heard become active, in order. A
    test waits on these rather than asking a new window its state over and
    over while the window manager activates it."""

    def __init__(self):
        self.names = []
        self.listener = Atspi.EventListener.new(self.heard)
        self.listener.register("window:activate")

    def heard(self, event):
        self.names.append(event.source.get_name() if event.source is not None else None)

    def stop(self):
        self.listener.deregister("window:activate")


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def states(node):
    return node.get_state_set()


def fresh_states(node):
    """The states asked of the application itself, not the bus cache (a new
    window's first focus can be missing from what the cache heard)."""
    node.clear_cache()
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


def extents(node):
    box = node.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    return (box.x, box.y, box.width, box.height)


def reading_order(boxes):
    """Indices of `boxes` (x, y, width, height) as a reader takes them: lines
    top to bottom, each left to right. A box whose vertical centre lies inside
    the first box of a line (the topmost, then leftmost, of those left)
    belongs to that line."""
    left = sorted(range(len(boxes)), key=lambda i: (boxes[i][1], boxes[i][0]))
    order = []
    while left:
        first = boxes[left[0]]
        top, bottom = first[1], first[1] + first[3] - 1
        line = [i for i in left if top * 2 <= boxes[i][1] * 2 + boxes[i][3] - 1 <= bottom * 2]
        line.sort(key=lambda i: (boxes[i][0], boxes[i][1]))
        order += line
        left = [i for i in left if i not in line]
    return order


def focused(window):
    node = FOCUS.current
    return node if node is not None and states(node).contains(S.FOCUSED) else None


def cycle(window, forward):
    """The controls Tab (or Shift+Tab) lands on, once round the window."""
    return cycle_nodes(window, forward)[0]


def cycle_nodes(window, forward):
    """As cycle(), and the objects reached, in the order reached."""
    start = wait_for("a focused control", lambda: focused(window))
    first = key_of(start)
    reached = {first: describe(start)}
    nodes = [start]
    previous = first
    for _ in range(400):
        key("Tab" if forward else "shift+Tab")
        now = wait_for("the focus to move on from %s" % reached[previous],
                       lambda: (lambda n: n if n is not None and key_of(n) != previous else None)(focused(window)))
        previous = key_of(now)
        if previous == first:
            return reached, nodes
        reached[previous] = describe(now)
        nodes.append(now)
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
    the controls AT-SPI lists, each named and valued, Tab in reading order;
    the sidebar shows the pane's tab selected."""
    key("ctrl+f")
    wait_for("the search field focused", lambda: focused(window) and focused(window).get_name() == "Search settings")
    seen = []
    for _ in range(20):
        title = window.get_name()
        if title in seen:
            break
        seen.append(title)
        check_selected_tab(window, title)
        expected = tab_stops(window)
        for forward in (True, False):
            reached, nodes = cycle_nodes(window, forward)
            if set(reached) != set(expected):
                missing = [expected[k] for k in set(expected) - set(reached)]
                extra = [reached[k] for k in set(reached) - set(expected)]
                raise Failure("%s, %s: Tab missed %s and reached %s" % (
                    title, "Tab" if forward else "Shift+Tab", missing, extra))
            unnamed = [what for what in reached.values() if what.endswith(" ''")]
            if unnamed:
                raise Failure("%s: unnamed Tab stops %s" % (title, unnamed))
            if forward:
                check_reading_order(title, nodes)
                for node in nodes:
                    check_heard(title, node)
        key("ctrl+Next")
        wait_for("the next pane after %s" % title, lambda: window.get_name() != title)
    if len(seen) < 16:
        raise Failure("Ctrl+PgDown reached only %s" % seen)


def check_selected_tab(window, title):
    """The sidebar is a list of tabs whose one selected tab is the pane shown."""
    selected = wait_for("the %s tab selected" % title, lambda: [
        n for n in walk(window)
        if n.get_role() == Atspi.Role.PAGE_TAB and states(n).contains(S.SELECTED)])
    names = [(n.get_name() or "").split(",")[0] for n in selected]
    if names != [title]:
        raise Failure("on %s the sidebar's selected tabs are %s" % (title, names))
    if selected[0].get_parent().get_role() != Atspi.Role.PAGE_TAB_LIST:
        raise Failure("the %s tab sits in a %s, not a page tab list" % (title, describe(selected[0].get_parent())))


def check_reading_order(title, nodes):
    """From the search field Tab takes the sidebar's tab, then the pane's
    controls top to bottom, each line left to right."""
    names = [n.get_name() for n in nodes]
    start = names.index("Search settings")
    nodes = nodes[start:] + nodes[:start]
    if nodes[1].get_role() != Atspi.Role.PAGE_TAB:
        raise Failure("%s: after the search field Tab reached %s, not the sidebar" % (title, describe(nodes[1])))
    pane = nodes[2:]
    # Read in one go: the pane scrolls as the focus moves, and every box moves with it.
    boxes = [extents(n) for n in pane]
    order = reading_order(boxes)
    if order != list(range(len(pane))):
        raise Failure("%s: Tab goes %s, the screen reads %s" % (
            title, [describe(n) for n in pane], [describe(pane[i]) for i in order]))


def check_heard(title, node):
    """What a screen reader says of a control: its name and role, and for a
    drop-down its value and the list it chooses from."""
    if node.get_role() != Atspi.Role.COMBO_BOX:
        return
    value = combo_text(node)
    if not value:
        raise Failure("%s: drop-down %s has no value a screen reader can read" % (title, describe(node)))
    items = combo_items(node)
    chosen = [i.get_name() for i in items if states(i).contains(S.SELECTED)]
    if chosen != [value]:
        raise Failure("%s: %s reads %r, its list marks %s selected" % (title, describe(node), value, chosen))


def combo_text(node):
    text = node.get_text_iface()
    return text.get_text(0, text.get_character_count()) if text else None


def combo_items(node):
    """The entries of a drop-down: a group of them while it is closed, its
    pop-up's list while it is open."""
    lists = [c for c in children(node) if c is not None and c.get_role() in (Atspi.Role.PANEL, Atspi.Role.LIST)]
    if len(lists) != 1:
        raise Failure("%s has %d groups or lists of entries as children" % (describe(node), len(lists)))
    return [c for c in children(lists[0]) if c is not None]


def check_tour_order(window):
    """The tour reads like a pane: the card's own controls before Back, Skip
    and Next below it."""
    go_to(window, "General")
    do_action(node_named(window, Atspi.Role.PUSH_BUTTON, "Take the Tour"), {"press"})
    wait_for("the tour", lambda: window.get_name() not in ("General", ""))
    title = window.get_name()
    key("ctrl+f")
    wait_for("the search field focused", lambda: focused(window) and focused(window).get_name() == "Search settings")
    # The tour has no sidebar tab of its own: Tab goes from the search field
    # to the tour's controls. Its first cards hold only Skip and Next.
    for _ in range(8):
        card = window.get_name()
        reached, nodes = cycle_nodes(window, True)
        pane = [n for n in nodes if n.get_name() != "Search settings" and n.get_role() != Atspi.Role.PAGE_TAB]
        boxes = [extents(n) for n in pane]
        if reading_order(boxes) != list(range(len(pane))):
            raise Failure("%s: Tab goes %s, the screen reads %s" % (
                card, [describe(n) for n in pane], [describe(pane[i]) for i in reading_order(boxes)]))
        if len(pane) > 3:
            return
        before = shown_texts(window)
        do_action(node_named(window, Atspi.Role.PUSH_BUTTON, "Next"), {"press"})
        wait_for("the card after %s" % card, lambda: shown_texts(window) != before)
        key("ctrl+f")
        wait_for("the search field focused",
                 lambda: focused(window) and focused(window).get_name() == "Search settings")
    raise Failure("no tour card with controls of its own beside Back, Skip and Next")


def shown_texts(window):
    return sorted(describe(n) for n in walk(window) if states(n).contains(S.SHOWING))


def check_sidebar_keys(window):
    """Home, End, PgUp and PgDown on the focused tab move the selection."""
    go_to(window, "General")
    tab = node_named(window, Atspi.Role.PAGE_TAB, "General")
    tab.get_component_iface().grab_focus()
    wait_for("the General tab focused", lambda: states(tab).contains(S.FOCUSED))
    for keys, want in (("End", lambda t: t == "About"), ("Home", lambda t: t == "General"),
                       ("Next", lambda t: t not in ("General", "Snap")), ("Prior", lambda t: t == "General")):
        before = window.get_name()
        key(keys)
        wait_for("%s to move the sidebar from %s" % (keys, before), lambda: want(window.get_name()))
        current = wait_for("a focused tab", lambda: focused(window))
        if current.get_role() != Atspi.Role.PAGE_TAB or not states(current).contains(S.SELECTED):
            raise Failure("after %s the focus is on %s" % (keys, describe(current)))


def go_to(window, pane):
    if window.get_name() != pane:
        do_action(node_named(window, Atspi.Role.PAGE_TAB, pane), {"press"})
        wait_for("the %s pane" % pane, lambda: window.get_name() == pane)


class Heard:
    """The text and value changes a screen reader hears from one object."""

    KINDS = ("object:text-changed:insert", "object:property-change:accessible-value")

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self.heard)
        for kind in self.KINDS:
            self.listener.register(kind)

    def stop(self):
        for kind in self.KINDS:
            self.listener.deregister(kind)

    def heard(self, event):
        self.events.append((event.type, event.source, event.any_data))

    def inserted(self, node):
        return [data for kind, source, data in self.events
                if kind.startswith("object:text-changed:insert") and source == node]


# Each drop-down: its pane, its name, the key it stores, and whether its
# choices are numbers (then its accessible value is the stored number).
DROP_DOWNS = (
    ("Snap", "Hold delay", "notch.hintDelay", False),
    ("Jump", "Hints shown", "notch.maxHintItems", True),
    ("Breaks", "Work interval", "breaks.workIntervalMinutes", True),
    ("Breaks", "Break length", "breaks.breakSeconds", True),
    ("Sweep", "Quit delay", "sweep.delay", False),
    ("Auto-Quit", "After", "autoQuit.minutes", True),
    ("Awake", "Length", "awake.durationMinutes", True),
)


def check_drop_downs(window, settings_path):
    """Every drop-down: its value read, changed by Down with the change
    heard and read back, and an entry chosen by its action alone."""
    heard = Heard()
    for pane, name, setting, numeric in DROP_DOWNS:
        go_to(window, pane)
        if pane == "Awake":
            # A length belongs to a timed session only.
            do_action(node_named(window, Atspi.Role.RADIO_BUTTON, "Timed"), {"press"})
        box = node_named(window, Atspi.Role.COMBO_BOX, name)
        wait_for("%s enabled" % name, lambda: states(box).contains(S.ENABLED))
        items = combo_items(box)
        titles = [i.get_name() for i in items]
        before = combo_text(box)
        if before not in titles:
            raise Failure("%s reads %r, none of its entries %s" % (name, before, titles))
        check_value(box, name, numeric, settings_path, setting)
        # Down from an entry with a plain one after it ("Custom…" asks).
        start = titles.index(before)
        if start + 1 >= len(titles) or titles[start + 1].endswith("…"):
            do_action(items[0], {"press"})
            wait_for("%s back at %r" % (name, titles[0]), lambda: combo_text(box) == titles[0])
            start = 0
        stored_before = stored(settings_path, setting)
        box.get_component_iface().grab_focus()
        wait_for("%s focused" % name, lambda: states(box).contains(S.FOCUSED))
        key("Down")
        after = titles[start + 1]
        wait_for("%s stored after Down" % name, lambda: stored(settings_path, setting) != stored_before)
        wait_for("%s to read %r" % (name, after), lambda: combo_text(box) == after)
        wait_for("%s's change to %r heard" % (name, after), lambda: after in heard.inserted(box))
        # What Orca follows and speaks: the new entry takes the focus.
        wait_for("%s's entry %r focused after Down" % (name, after), lambda: FOCUS.current is not None
                 and FOCUS.current.get_role() == Atspi.Role.LIST_ITEM and FOCUS.current.get_name() == after)
        check_value(box, name, numeric, settings_path, setting)
        # An entry chosen by its action alone stores the setting.
        pick = next(i for i, t in enumerate(titles) if t != after and not t.endswith("…"))
        stored_before = stored(settings_path, setting)
        do_action(combo_items(box)[pick], {"press"})
        wait_for("%s stored after choosing %r" % (name, titles[pick]),
                 lambda: stored(settings_path, setting) != stored_before)
        wait_for("%s to read %r" % (name, titles[pick]), lambda: combo_text(box) == titles[pick])
        selected = [i.get_name() for i in combo_items(box) if states(i).contains(S.SELECTED)]
        if selected != [titles[pick]]:
            raise Failure("after choosing %r, %s marks %s selected" % (titles[pick], name, selected))
        check_value(box, name, numeric, settings_path, setting)
    heard.stop()


def numeric_box(window, pane, name):
    """The drop-down `name` of `pane`, enabled (a length belongs to a timed
    session only)."""
    go_to(window, pane)
    if pane == "Awake":
        do_action(node_named(window, Atspi.Role.RADIO_BUTTON, "Timed"), {"press"})
    box = node_named(window, Atspi.Role.COMBO_BOX, name)
    wait_for("%s enabled" % name, lambda: states(box).contains(S.ENABLED))
    return box


def check_steps(window, settings_path):
    """On every numeric drop-down, Increase and Decrease, and a client
    stepping the value by 1, move to the next or previous choice."""
    for pane, name, setting, numeric in DROP_DOWNS:
        if not numeric:
            continue
        box = numeric_box(window, pane, name)
        items = combo_items(box)
        titles = [i.get_name() for i in items if not i.get_name().endswith("…")]
        do_action(items[1], {"press"})
        wait_for("%s at %r" % (name, titles[1]), lambda: combo_text(box) == titles[1])
        value = box.get_value_iface()
        # (how, the title expected after it)
        steps = (
            (lambda: do_action(box, {"increase"}), titles[2]),
            (lambda: do_action(box, {"decrease"}), titles[1]),
            (lambda: value.set_current_value(value.get_current_value() + 1), titles[2]),
            (lambda: value.set_current_value(value.get_current_value() - 1), titles[1]),
            (lambda: do_action(box, {"decrease"}), titles[0]),
            (lambda: do_action(box, {"decrease"}), titles[0]),
        )
        for number, (step, expected) in enumerate(steps):
            step()
            wait_for("%s at %r after step %d" % (name, expected, number), lambda: combo_text(box) == expected)
            check_value(box, name, numeric, settings_path, setting)


def quillon_windows():
    """Quillon's top-level windows that show."""
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is None or "quillon" not in (app.get_name() or "").lower():
            continue
        for top in children(app):
            if top is not None and states(top).contains(S.SHOWING):
                yield top


def dialog_named(title):
    def find():
        return next((top for top in quillon_windows() if top.get_name() == title), None)
    return find


CUSTOM = "Custom Keep-Awake Duration"


def check_custom_length(window, settings_path):
    """Awake's "Custom…": arrow keys on the closed box never reach it, the
    open list's Return and the entry's action open its dialog, whose field
    and unit are named and whose unit is chosen by its entry's action."""
    box = numeric_box(window, "Awake", "Length")
    titles = [i.get_name() for i in combo_items(box)]
    if titles[-1] != "Custom…":
        raise Failure("Length's entries end with %r, not Custom…" % titles[-1])
    last, before_last = titles[-2], titles[-3]
    do_action(combo_items(box)[-2], {"press"})
    wait_for("Length at %r" % last, lambda: combo_text(box) == last)
    box.get_component_iface().grab_focus()
    wait_for("Length focused", lambda: states(box).contains(S.FOCUSED))
    stored_last = stored(settings_path, "awake.durationMinutes")
    key("Down")
    # Keys come in order: had Down opened the modal dialog, Up would go to it.
    key("Up")
    wait_for("Length at %r after Down and Up" % before_last, lambda: combo_text(box) == before_last)
    if stored(settings_path, "awake.durationMinutes") == stored_last or dialog_named(CUSTOM)():
        raise Failure("Down on %r left it or opened the Custom dialog" % last)

    # The entry's action opens the dialog, which takes the keys; its parts
    # are named and work by action.
    activations = Activations()
    do_action(combo_items(box)[-1], {"press"})
    wait_for("the Custom dialog active after Custom…'s action", lambda: CUSTOM in activations.names)
    dialog = wait_for("the Custom dialog on the bus", dialog_named(CUSTOM))
    field = node_named(dialog, Atspi.Role.TEXT, "Duration")
    if not fresh_states(field).contains(S.FOCUSED):
        raise Failure("the Custom dialog opened with the focus off its field")
    unit = node_named(dialog, Atspi.Role.COMBO_BOX, "Unit")
    units = [i.get_name() for i in combo_items(unit)]
    if units != ["Minutes", "Hours"]:
        raise Failure("the unit offers %s" % units)
    do_action(combo_items(unit)[1], {"press"})
    wait_for("the unit at Hours", lambda: combo_text(unit) == "Hours")
    key("3")
    wait_for("3 typed in the field", lambda: combo_text(field) == "3")
    key("Return")
    wait_for("3 hours stored", lambda: stored(settings_path, "awake.durationMinutes") == 180)
    wait_for("the Custom dialog closed by Return", lambda: not dialog_named(CUSTOM)())

    # Return on "Custom…" in the open list opens it too; Escape leaves it.
    box.get_component_iface().grab_focus()
    wait_for("Length focused", lambda: states(box).contains(S.FOCUSED))
    do_action(box, {"press"})
    wait_for("Length's list open", lambda: states(box).contains(S.EXPANDED))
    key("End")
    activations.names.clear()
    key("Return")
    wait_for("the Custom dialog active after Return in the list", lambda: CUSTOM in activations.names)
    key("Escape")
    wait_for("the Custom dialog closed by Escape", lambda: not dialog_named(CUSTOM)())
    activations.stop()
    if stored(settings_path, "awake.durationMinutes") != 180:
        raise Failure("Escape in the Custom dialog stored %s" % stored(settings_path, "awake.durationMinutes"))


def check_value(box, name, numeric, settings_path, setting):
    value = box.get_value_iface()
    if not numeric:
        return
    if value is None:
        raise Failure("%s offers no value" % name)
    want = stored(settings_path, setting)
    if want is not None and value.get_current_value() != want:
        raise Failure("%s's value is %s, the stored %s" % (name, value.get_current_value(), want))


def picker_window():
    """The "Add an App" sheet once it is on the bus."""
    def find():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app is None or "quillon" not in (app.get_name() or "").lower():
                continue
            for window in children(app):
                if window is not None and window.get_name() == "Add an App" and states(window).contains(S.SHOWING):
                    return window
        return None
    return wait_for("the app picker", find)


def picker_rows(sheet):
    apps = node_named(sheet, Atspi.Role.LIST, "Apps")
    return [c for c in children(apps) if c is not None and states(c).contains(S.SHOWING)]


def listed(settings_path):
    return stored(settings_path, "sweep.listedApps") or []


def check_app_picker(window, settings_path):
    """The picker adds an app by a row's action alone and by Return on the
    row shown selected; removing a chip hands the focus to its neighbour."""
    go_to(window, "Sweep")
    add = node_named(window, Atspi.Role.PUSH_BUTTON, "Add an App")
    do_action(add, {"press"})
    sheet = picker_window()
    node_named(sheet, None, "Search installed apps")
    rows = wait_for("rows in the picker", lambda: picker_rows(sheet))
    if len(rows) < 3:
        raise Failure("the picker lists only %s" % [r.get_name() for r in rows])
    chosen = rows[1]
    app_id = chosen.get_description()
    do_action(chosen, {"press"})
    wait_for("%s listed after its row's action" % app_id, lambda: app_id in listed(settings_path))

    # Return in the search field adds the row shown selected, after Down
    # moved the selection off the first.
    add = node_named(window, Atspi.Role.PUSH_BUTTON, "Add an App")
    add.get_component_iface().grab_focus()
    wait_for("+ Add focused", lambda: states(add).contains(S.FOCUSED))
    key("Return")
    sheet = picker_window()
    search = node_named(sheet, None, "Search installed apps")
    wait_for("the picker's search focused", lambda: states(search).contains(S.FOCUSED))
    first = wait_for("rows in the picker", lambda: picker_rows(sheet))[0]
    wait_for("the first row shown selected", lambda: states(first).contains(S.SELECTED))
    key("Down")
    second = wait_for("a second row shown selected", lambda: next(
        (r for r in picker_rows(sheet)[1:] if states(r).contains(S.SELECTED)), None))
    app_id = second.get_description()
    key("Return")
    wait_for("%s listed after Return" % app_id, lambda: app_id in listed(settings_path))

    # Removing the first chip by its cross moves the focus to the next chip's.
    names = wait_for("two chips", lambda: (lambda r: r if len(r) >= 2 else None)([
        n for n in walk(window) if n.get_role() == Atspi.Role.PUSH_BUTTON
        and (n.get_name() or "").startswith("Remove ") and states(n).contains(S.SHOWING)]))
    names[0].get_component_iface().grab_focus()
    wait_for("the first cross focused", lambda: states(names[0]).contains(S.FOCUSED))
    following = names[1].get_name()
    count = len(listed(settings_path))
    key("space")
    wait_for("a chip removed", lambda: len(listed(settings_path)) == count - 1)
    wait_for("the focus on %r" % following,
             lambda: (lambda n: n is not None and n.get_name() == following)(focused(window)))


def check_search_escape(window):
    """Esc in a search field with a query clears it."""
    search = node_named(window, None, "Search settings")
    search.get_editable_text_iface().set_text_contents("zzz")
    key("ctrl+f")
    wait_for("the search field focused", lambda: states(search).contains(S.FOCUSED))
    key("Escape")
    text = search.get_text_iface()
    wait_for("the search cleared by Esc", lambda: text.get_character_count() == 0)
    if not window.get_name():
        raise Failure("Esc in the search closed the window")


def check_actions(window, settings_path):
    """One control of each kind, driven by its accessible action or value."""
    go_to(window, "Awake")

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

    go_to(window, "Breaks")
    work = node_named(window, Atspi.Role.COMBO_BOX, "Work interval")
    work.get_component_iface().grab_focus()
    wait_for("Work interval focused", lambda: states(work).contains(S.FOCUSED))
    before = stored(settings_path, "breaks.workIntervalMinutes")
    key("Down")
    wait_for("a new work interval stored", lambda: stored(settings_path, "breaks.workIntervalMinutes") != before)

    go_to(window, "Focus")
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
        if node.get_role() == Atspi.Role.PAGE_TAB and base in ("Awake", "Notch", "Snap", "Jump", "Breaks"):
            if states(node).contains(S.SHOWING) and states(node).contains(S.VISIBLE):
                names.append(base)
    return sorted(set(names))


def bus_owned(name):
    return subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:" + name],
        capture_output=True, text=True).stdout.strip().endswith("true")


def start_quillon(binary, app_id, processes, seed=None, files=None, stderr=None):
    """The accessibility bus, then Quillon with private folders (its settings
    file holding `seed`, {key: (kind, value)}, when given, and `files`,
    {path under its home: text}): its settings window once on the bus, and
    the settings file's path. Quillon's standard error goes to `stderr`, an
    open file, when given. What is started is added to `processes`, for the
    caller to end."""
    global FOCUS
    processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]))
    wait_for("the accessibility bus", lambda: bus_owned("org.a11y.Bus"))
    home = tempfile.mkdtemp(prefix="quillon-a11y.")
    os.makedirs(home + "/config/Quillon")
    settings_path = home + "/config/Quillon/" + app_id + ".json"
    if seed:
        with open(settings_path, "w", encoding="utf-8") as f:
            json.dump({name: {"type": kind, "value": value} for name, (kind, value) in seed.items()}, f)
    for path, text in (files or {}).items():
        os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
        with open(os.path.join(home, path), "w", encoding="utf-8") as f:
            f.write(text)
    env = dict(os.environ, XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state",
               XDG_DATA_HOME=home + "/data", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    processes.append(subprocess.Popen([binary], env=env, stderr=stderr))
    Atspi.init()
    # A call on the bus waits as long as any wait here: libatspi gives up on
    # an answer after 800 ms, which a busy machine's Quillon, answering a
    # screen reader's questions too, can take.
    Atspi.set_timeout(int(PATIENCE * 1000), 60000)
    FOCUS = FocusWatch()
    window = wait_for("the settings window on the accessibility bus", find_window, timeout=60)
    return window, settings_path


def main():
    binary = sys.argv[1]
    processes = []
    try:
        window, settings_path = start_quillon(binary, sys.argv[2], processes)
        check_keyboard(window)
        check_sidebar_keys(window)
        check_tour_order(window)
        check_drop_downs(window, settings_path)
        check_steps(window, settings_path)
        check_custom_length(window, settings_path)
        check_app_picker(window, settings_path)
        check_actions(window, settings_path)
        check_search_escape(window)
    finally:
        stop(processes)
    print("ok")
    return 0


def stop(processes):
    """Ends what a run started, the last started first; one that does not
    leave when asked (Orca waits on its main loop) is killed."""
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(10)


def run(main):
    """Exit status 0 with "ok" printed by `main`, or 1 with the failure."""
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)


if __name__ == "__main__":
    run(main)
