#!/usr/bin/python3
# Reads and drives menus through the accessibility bus of the session bus in the environment.
#   shown-menus.py PID          prints, as JSON, the items of every menu PID shows: [[name, ...], ...]
#   shown-menus.py click X Y    presses and releases the right mouse button at screen point X, Y
#   shown-menus.py escape       presses and releases Escape
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

MENU_ROLES = {Atspi.Role.MENU, Atspi.Role.POPUP_MENU}
ITEM_ROLES = {Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM, Atspi.Role.SEPARATOR}


def shown(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def menus(node, depth=0):
    if depth > 40:
        return
    try:
        role = node.get_role()
        count = node.get_child_count()
    except Exception:  # a node that went away while we looked
        return
    if role in MENU_ROLES and shown(node):
        items = []
        for i in range(count):
            child = node.get_child_at_index(i)
            if child is None or child.get_role() not in ITEM_ROLES or not shown(child):
                continue
            items.append('-' if child.get_role() == Atspi.Role.SEPARATOR else child.get_name())
        yield items
    for i in range(count):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from menus(child, depth + 1)


def main():
    if sys.argv[1] == 'click':
        Atspi.generate_mouse_event(int(sys.argv[2]), int(sys.argv[3]), 'b3c')
        return
    if sys.argv[1] == 'escape':
        Atspi.generate_keyboard_event(0xFF1B, None, Atspi.KeySynthType.SYM)
        return
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    found = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            found.extend(m for m in menus(app) if m)
    print(json.dumps(found))


main()
