#!/usr/bin/python3
# What a screen reader reads of a program: its accessibility tree through AT-SPI. Run with the
# process id of the program; reads one command a line on standard input and answers each with
# one line of JSON on standard output:
#   tree     the program's tree: {role, name, states, children}
#   focused  the path of roles and names down to the innermost object that has the focus (the
#            web view and its document have it too while a control in the page does), or null
# A program not (yet) on the accessibility bus gives null, and so does a look that could not be
# finished: an object that went away while it was read (the page changed) or a call the bus did
# not answer in time. The answer is then asked for again, never a tree with holes in it.
#
# Every look asks the program afresh: without a running main loop the client library keeps no
# cache of names, states or children, so nothing read is older than the look.
#
# The reader finds the accessibility bus itself, with patience, before the client library looks:
# the library ends the process at once when the bus is not there yet or slow to answer, as on a
# loaded machine while the session starts it. It ends with status 3 when no bus answered.
import json
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# The client library gives up on a call after 0.8 s by default, which a loaded machine's bus
# can take for one object of a large page; a look is asked for again anyway once it fails.
CALL_TIMEOUT_MS = 20_000
STARTUP_TIMEOUT_MS = 60_000
BUS_WAIT_S = 120


def accessibility_bus():
    """The address of the session's accessibility bus once it takes a connection, or None."""
    end = time.monotonic() + BUS_WAIT_S
    while time.monotonic() < end:
        try:
            session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            (address,) = session.call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None,
            ).unpack()
            bus = Gio.DBusConnection.new_for_address_sync(
                address,
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None,
            )
            bus.close_sync(None)
            return address
        except GLib.Error:
            time.sleep(0.5)
    return None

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
        except GLib.Error:
            # Another program that ended or does not answer: not ours.
            continue
    return None


def states(acc):
    s = acc.get_state_set()
    return [name for state, name in STATES.items() if s.contains(state)]


def node(acc, depth=0):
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


def focused_path(acc, path):
    here = path + [{"role": acc.get_role_name(), "name": acc.get_name() or "", "states": states(acc)}]
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            found = focused_path(child, here)
            if found:
                return found
    if acc.get_state_set().contains(Atspi.StateType.FOCUSED):
        return here
    return None


def look(pid, command):
    try:
        app = application(pid)
        if app is None:
            return None
        if command == "tree":
            return node(app)
        if command == "focused":
            return focused_path(app, [])
        return {"error": f"unknown command {command!r}"}
    except GLib.Error:
        return None


def main():
    address = accessibility_bus()
    if address is None:
        sys.stderr.write("atspi_tree: no accessibility bus answered\n")
        sys.exit(3)
    os.environ["AT_SPI_BUS_ADDRESS"] = address
    Atspi.set_timeout(CALL_TIMEOUT_MS, STARTUP_TIMEOUT_MS)
    pid = int(sys.argv[1])
    for line in sys.stdin:
        answer = look(pid, line.strip())
        sys.stdout.write(json.dumps(answer, ensure_ascii=False) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
