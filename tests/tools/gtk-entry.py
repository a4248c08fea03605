#!/usr/bin/python3
# A GTK 3 text field for the desktop tests of pasting and typing, speaking the
# lines of quillon-test-lineedit: "ready <window>" once it has the focus,
# then "text <text>" on every change and "caret <position>" whenever the
# caret moves; and, as quillon-test-keywindow says them, "press <keycode>
# <state>" and "release <keycode> <state>" for every key event the window
# gets (X key codes, X modifier masks), so a test sees which modifiers a
# paste's V carried. GTK fetches a pasted text on its own time, after the
# Ctrl+V returned, unlike Qt, which waits for it.
#
#   /usr/bin/python3 gtk-entry.py [TEXT [CARET]]

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401

# A field that takes the focus keeps its caret instead of selecting all.
Gtk.Settings.get_default().set_property("gtk-entry-select-on-focus", False)
window = Gtk.Window(title="gtk entry")
window.set_default_size(400, 60)
window.move(100, 300)
entry = Gtk.Entry()
window.add(entry)
if len(sys.argv) > 1:
    entry.set_text(sys.argv[1])
ready = False


def say(line):
    print(line, flush=True)


def report():
    global ready
    if ready:
        return False
    ready = True
    if len(sys.argv) > 2:
        entry.set_position(int(sys.argv[2]))
    entry.connect("changed", lambda e: say("text " + e.get_text().replace("\n", "\\n")))
    entry.connect("notify::cursor-position", lambda e, p: say("caret %d" % e.get_position()))
    say("caret %d" % entry.get_position())
    say("ready %d" % window.get_window().get_xid())
    return False


def key(kind, event):
    if ready:
        say("%s %d %d" % (kind, event.hardware_keycode, int(event.state) & 0xFF))
    return False


window.connect("key-press-event", lambda w, e: key("press", e))
window.connect("key-release-event", lambda w, e: key("release", e))
# Ready once it has the focus, on the next idle turn.
window.connect("focus-in-event", lambda w, e: GLib.idle_add(report) and False)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
