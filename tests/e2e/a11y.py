#!/usr/bin/python3
"""What a screen reader sees of the running Setup, through at-spi.

    a11y.py dialog <caption>   the dialog is there with the role dialog, its icons have names
    a11y.py focus              the focused object: "<role>: <name>"
    a11y.py bar                the progress bar's value: "<current> <minimum> <maximum>"

Exits 1 with a message when the check fails, 2 when Setup is not on the bus.
"""
import sys
import time

import pyatspi


def setup_app():
    for _ in range(50):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Setup":
                return app
        time.sleep(0.1)
    print("Setup is not on the accessibility bus", file=sys.stderr)
    sys.exit(2)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(predicate, timeout=5.0):
    end = time.time() + timeout
    while time.time() < end:
        for node in walk(setup_app()):
            try:
                if predicate(node):
                    return node
            except Exception:  # a node that went away while we looked
                pass
        time.sleep(0.1)
    return None


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    command = sys.argv[1]
    if command == "dialog":
        caption = sys.argv[2]
        dialog = find(lambda n: n.name == caption and n.getRole() != pyatspi.ROLE_LABEL)
        if dialog is None:
            fail(f"no object named '{caption}'")
        if dialog.getRole() != pyatspi.ROLE_DIALOG:
            fail(f"'{caption}' has the role {dialog.getRoleName()}, not dialog")
        for node in walk(dialog):
            if node.getRole() in (pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON) and not node.name:
                fail(f"an icon of '{caption}' has no name")
        print("dialog: " + caption)
    elif command == "focus":
        node = find(lambda n: n.getState().contains(pyatspi.STATE_FOCUSED), timeout=2.0)
        print(f"{node.getRoleName()}: {node.name}" if node is not None else "none")
    elif command == "bar":
        bar = find(lambda n: n.getRole() == pyatspi.ROLE_PROGRESS_BAR)
        if bar is None:
            fail("no progress bar")
        value = bar.queryValue()
        print(f"{int(value.currentValue)} {int(value.minimumValue)} {int(value.maximumValue)}")
    else:
        fail("unknown command " + command)


main()
