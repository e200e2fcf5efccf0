#!/usr/bin/python3
"""A stand-in tray for tests: owns org.kde.StatusNotifierWatcher on the session bus, as a panel's
tray does, with a host registered. Prints "ready" once it owns the name, then "item SENDER PATH"
for each tray icon that registers (PATH is the object path it gave, or the default one)."""
import sys

from gi.repository import Gio, GLib

INTERFACE = "org.kde.StatusNotifierWatcher"
XML = f"""
<node>
  <interface name="{INTERFACE}">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
items = []


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        item_path = service if service.startswith("/") else "/StatusNotifierItem"
        items.append(f"{sender}{item_path}")
        invocation.return_value(None)
        connection.emit_signal(None, "/StatusNotifierWatcher", INTERFACE,
                               "StatusNotifierItemRegistered", GLib.Variant("(s)", (items[-1],)))
        print(f"item {sender} {item_path}", flush=True)
    else:
        invocation.return_value(None)


def on_get(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/StatusNotifierWatcher", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0],
                    on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, INTERFACE, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                               lambda c, n: print("ready", flush=True),
                               lambda c, n: sys.exit("lost the watcher's name"))
GLib.MainLoop().run()
