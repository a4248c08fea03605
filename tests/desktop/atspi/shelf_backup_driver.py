#!/usr/bin/python3
"""Saves the settings to the shelf from the General pane of the real Quillon,
driven through the accessibility bus as a screen reader user would, and
checks what the pane says against what the shelf holds.

    shelf_backup_driver.py QUILLON_BINARY APP_ID

The shelf takes its copy in the background: the pane may say "Saved to the
shelf" only once the copy is there. Run as root, the shelf's folder is then
put on a small tmpfs filled to the brim, and the pane must give the reason
the save failed instead.
"""

import glob
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import settings_driver as driver  # noqa: E402
from settings_driver import Atspi, Failure, node_named, do_action, wait_for  # noqa: E402


def label_text(window, prefix):
    for node in driver.walk(window):
        if node.get_role() == Atspi.Role.LABEL and (node.get_name() or "").startswith(prefix):
            return node.get_name()
    return None


def press(button):
    """As a keyboard user: the focus to the button, then Space."""
    do_action(button, {"setfocus"})
    wait_for("the button focused", lambda: button.get_state_set().contains(driver.S.FOCUSED))
    driver.key("space")


def shelved_backups(shelf):
    return glob.glob(shelf + "/*/Quillon-Settings.json")


def main():
    binary = sys.argv[1]
    processes = []
    mounted = None
    try:
        processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]))
        wait_for("the accessibility bus", lambda: driver.bus_owned("org.a11y.Bus"))
        home = tempfile.mkdtemp(prefix="quillon-backup.")
        os.makedirs(home + "/config/Quillon")
        with open(home + "/config/Quillon/" + sys.argv[2] + ".json", "w") as settings:
            json.dump({"shelf.isEnabled": {"type": "bool", "value": True},
                       "diagnostics.logging": {"type": "bool", "value": True}}, settings)
        temp = home + "/tmp"
        os.makedirs(temp)
        env = dict(os.environ, XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state",
                   XDG_DATA_HOME=home + "/data", TMPDIR=temp, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        processes.append(subprocess.Popen([binary], env=env))
        Atspi.init()
        window = wait_for("the settings window on the accessibility bus", driver.find_window, timeout=60)
        # A first run opens on General; a press of its row would make the pane anew.
        if window.get_name() != "General":
            do_action(node_named(window, Atspi.Role.PUSH_BUTTON, "General"), {"press", "click"})
            wait_for("the General pane", lambda: window.get_name() == "General")
        save = node_named(window, Atspi.Role.PUSH_BUTTON, "Save Settings to Shelf")
        shelf = home + "/data/Quillon/Shelf"

        press(save)
        said = wait_for("the pane's answer", lambda: label_text(window, "Saved") or label_text(window, "Couldn"))
        if said != "Saved to the shelf":
            raise Failure("the pane said %r" % said)
        backups = shelved_backups(shelf)
        if len(backups) != 1 or os.path.getsize(backups[0]) == 0:
            raise Failure("the shelf holds %r" % backups)
        with open(backups[0]) as backup:
            if not isinstance(json.load(backup), dict):
                raise Failure("the shelved file is no settings document")
        wait_for("the private copy gone", lambda: not glob.glob(temp + "/Quillon-Settings-*"))

        if os.geteuid() != 0:
            print("not root: the full-disk save is left out (mounting a tmpfs needs root)")
        else:
            for item in glob.glob(shelf + "/*"):
                subprocess.run(["rm", "-rf", item], check=True)
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m,mode=0700", "tmpfs", shelf], check=True)
            mounted = shelf
            with open(shelf + "/filler", "wb") as filler:
                try:
                    while True:
                        filler.write(b"f" * 65536)
                        filler.flush()
                except OSError:
                    pass
            press(save)
            said = wait_for("the pane's answer on a full disk", lambda: label_text(window, "Couldn"))
            if said != "Couldn\u2019t save to the shelf: the disk is full":
                raise Failure("on a full disk the pane said %r" % said)
            # The shelf is closed: its own notice of the failure goes to the notch.
            log = home + "/state/Quillon/debug.log"
            wait_for("the stash's notice at the notch", lambda: "Notice at the notch: Couldn't stash "
                     "Quillon-Settings.json: the disk is full" in open(log, encoding="utf-8").read())
            wait_for("the private copy gone after the failure",
                     lambda: not glob.glob(temp + "/Quillon-Settings-*"))
    finally:
        for process in reversed(processes):
            process.terminate()
            process.wait(10)
        if mounted:
            subprocess.run(["umount", "-l", mounted])
    print("ok")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
