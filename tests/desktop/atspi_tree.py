#!/usr/bin/python3
# What a screen reader reads of a program: its accessibility tree through AT-SPI. Run with the
# process id of the program; reads one command a line on standard input and answers each with
# one line of JSON on standard output:
#   tree     the program's tree: {role, name, states, children}
#   focused  the path of roles and names down to the innermost object that has the focus (the
#            web view and its document have it too while a control in the page does), or null
# A program not (yet) on the accessibility bus gives null.
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

STATES = {
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.FOCUSABLE: "focusable",
    Atspi.StateType.EXPANDED: "expanded",
    Atspi.StateType.READ_ONLY: "read-only",
    Atspi.StateType.MODAL: "modal",
    Atspi.StateType.ACTIVE: "active",
}


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def states(acc):
    s = acc.get_state_set()
    return [name for state, name in STATES.items() if s.contains(state)]


def node(acc, depth=0):
    try:
        out = {
            "role": acc.get_role_name(),
            "name": acc.get_name() or "",
            "states": states(acc),
            "children": [],
        }
        if depth < 80:
            for i in range(acc.get_child_count()):
                child = acc.get_child_at_index(i)
                if child is not None:
                    out["children"].append(node(child, depth + 1))
        return out
    except gi.repository.GLib.Error:
        return {"role": "gone", "name": "", "states": [], "children": []}


def focused_path(acc, path):
    try:
        here = path + [{"role": acc.get_role_name(), "name": acc.get_name() or "", "states": states(acc)}]
        for i in range(acc.get_child_count()):
            child = acc.get_child_at_index(i)
            if child is not None:
                found = focused_path(child, here)
                if found:
                    return found
        if acc.get_state_set().contains(Atspi.StateType.FOCUSED):
            return here
    except gi.repository.GLib.Error:
        pass
    return None


def main():
    pid = int(sys.argv[1])
    for line in sys.stdin:
        command = line.strip()
        app = application(pid)
        if app is None:
            answer = None
        elif command == "tree":
            answer = node(app)
        elif command == "focused":
            answer = focused_path(app, [])
        else:
            answer = {"error": f"unknown command {command!r}"}
        sys.stdout.write(json.dumps(answer, ensure_ascii=False) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
