#!/usr/bin/python3
"""Reads the program's window as a screen reader does, over AT-SPI: the
window is a frame named by its caption, the list has a name, and the banner
is a push button named by where it leads whose press action follows it.
Prints FAIL lines, or presses the banner and prints "pressed"."""
import sys
import time

import pyatspi

CAPTION = "Tarnwell By Quorrin"


def find_frame():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is None:
                continue
            for window in application:
                if window is not None and window.name == CAPTION:
                    return window
        time.sleep(0.1)
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def main():
    frame = find_frame()
    if frame is None:
        print("FAIL: no window named %r on the AT-SPI bus" % CAPTION)
        return 1
    failures = []
    if frame.getRole() != pyatspi.ROLE_FRAME:
        failures.append("the window is a %s, not a frame" % frame.getRoleName())
    nodes = list(descendants(frame))
    lists = [n for n in nodes if n.getRole() == pyatspi.ROLE_LIST]
    if [n.name for n in lists] != ["ZIP files"]:
        failures.append("lists: %r" % [n.name for n in lists])
    banner = [n for n in nodes if n.name == "Click here to go to www.winzip.com"]
    if len(banner) != 1 or banner[0].getRole() not in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LINK):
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


sys.exit(main())
