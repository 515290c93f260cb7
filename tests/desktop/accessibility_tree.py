#!/usr/bin/python3
"""Reads the program's window as a screen reader does, over AT-SPI.

accessibility_tree.py tree FOLDER: the window is a frame named by its caption
and described by its catalogue's folder, the list has a name, and the banner is a link named by where it leads whose
press action follows it. Prints FAIL lines, or presses the banner and
prints "pressed".
accessibility_tree.py open NAME: the list's row of that name has "Open" as its
first action; does it and prints "opened".
accessibility_tree.py message TEXT: a box titled "Tarnwell" shows TEXT;
prints "shown"."""
import sys
import time

import pyatspi

CAPTION = "Tarnwell By Quorrin"


def find_frame(caption=CAPTION):
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is None:
                continue
            for window in application:
                if window is not None and window.name == caption:
                    return window
        time.sleep(0.1)
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def open_row(name):
    frame = find_frame()
    if frame is None:
        print("FAIL: no window named %r on the AT-SPI bus" % CAPTION)
        return 1
    rows = [n for n in descendants(frame)
            if n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name == name]
    if len(rows) != 1:
        print("FAIL: rows named %r: %d" % (name, len(rows)))
        return 1
    action = rows[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if names[:1] != ["Open"]:
        print("FAIL: the row's actions are %r" % names)
        return 1
    action.doAction(0)
    print("opened")
    return 0


def message(text):
    box = find_frame("Tarnwell")
    if box is None:
        print("FAIL: no box titled 'Tarnwell'")
        return 1
    texts = [n.name for n in descendants(box) if n.getRole() == pyatspi.ROLE_LABEL]
    if text not in texts:
        print("FAIL: the box says %r" % texts)
        return 1
    print("shown")
    return 0


def tree(folder):
    frame = find_frame()
    if frame is None:
        print("FAIL: no window named %r on the AT-SPI bus" % CAPTION)
        return 1
    failures = []
    if frame.getRole() != pyatspi.ROLE_FRAME:
        failures.append("the window is a %s, not a frame" % frame.getRoleName())
    if frame.description != "ziplog.ini in " + folder:
        failures.append("the window is described as %r" % frame.description)
    nodes = list(descendants(frame))
    lists = [n for n in nodes if n.getRole() == pyatspi.ROLE_LIST]
    if [n.name for n in lists] != ["ZIP files"]:
        failures.append("lists: %r" % [n.name for n in lists])
    banner = [n for n in nodes if n.name == "Click here to go to www.winzip.com"]
    if len(banner) != 1 or banner[0].getRole() != pyatspi.ROLE_LINK:
        failures.append("banner: %r" % [(n.getRoleName(), n.name) for n in banner])
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    action = banner[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        print("FAIL: the banner's actions are %r" % names)
        return 1
    action.doAction(names.index("Press"))
    print("pressed")
    return 0


if sys.argv[1:2] == ["open"]:
    sys.exit(open_row(sys.argv[2]))
if sys.argv[1:2] == ["message"]:
    sys.exit(message(sys.argv[2]))
sys.exit(tree(sys.argv[2]))
