#!/usr/bin/python3
"""A stand-in XDG settings portal for tests, on the session bus it is given.

Owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings at
/org/freedesktop/portal/desktop with the one setting org.freedesktop.appearance color-scheme.
Usage: settings_portal.py [--read-only] VALUE. With --read-only it is a portal older than ReadOne
(version 1, Read only, whose answer wraps the value in one more variant). Prints "ready" once it
owns its name; each line read from standard input ("0", "1" or "2") becomes the new value and is
sent as SettingChanged, then "changed VALUE" is printed.
"""
import sys

from gi.repository import Gio, GLib

NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"

read_only = "--read-only" in sys.argv[1:]
value = int([a for a in sys.argv[1:] if not a.startswith("--")][0])

XML = f"""
<node>
  <interface name="{INTERFACE}">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    {"" if read_only else '''<method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>'''}
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{{sa{{sv}}}}" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def on_call(connection, sender, path, interface, method, params, invocation):
    if method in ("Read", "ReadOne"):
        namespace, key = params.unpack()
        if (namespace, key) != (NAMESPACE, KEY):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
            return
        inner = GLib.Variant("u", value)
        answer = GLib.Variant("v", inner) if method == "Read" else inner
        invocation.return_value(GLib.Variant("(v)", (answer,)))
    elif method == "ReadAll":
        invocation.return_value(GLib.Variant("(a{sa{sv}})", ({NAMESPACE: {KEY: GLib.Variant("u", value)}},)))


def on_get(connection, sender, path, interface, name):
    return GLib.Variant("u", 1 if read_only else 2)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object(PATH, node.interfaces[0], on_call, on_get, None)


def on_line(channel, condition):
    global value
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    value = int(line.strip())
    bus.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                    GLib.Variant("(ssv)", (NAMESPACE, KEY, GLib.Variant("u", value))))
    bus.flush_sync(None)
    print(f"changed {value}", flush=True)
    return True


def on_acquired(connection, name):
    print("ready", flush=True)


def on_lost(connection, name):
    print("lost the portal's name", file=sys.stderr, flush=True)
    sys.exit(1)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop",
                               Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_acquired, on_lost)
loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
loop.run()
