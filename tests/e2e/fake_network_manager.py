"""A stand-in for the machine's network manager, for the journeys.

The application learns that the machine lost its network from the operating system (on Linux,
NetworkManager on the system bus, through Qt's network information). A journey cannot pull the
machine's cable, so it gives the application a private "system bus" on which this process answers
as NetworkManager. It starts connected; each line on standard input ("online" or "offline")
changes the state and announces it, as the real service does.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.NetworkManager"
PATH = "/org/freedesktop/NetworkManager"
INTROSPECTION = """
<node>
  <interface name="org.freedesktop.NetworkManager">
    <property name="State" type="u" access="read"/>
    <property name="Connectivity" type="u" access="read"/>
    <property name="PrimaryConnection" type="o" access="read"/>
    <property name="PrimaryConnectionType" type="s" access="read"/>
    <property name="Metered" type="u" access="read"/>
    <property name="NetworkingEnabled" type="b" access="read"/>
    <method name="state"><arg type="u" direction="out"/></method>
  </interface>
</node>
"""
# NetworkManager's NMState and NMConnectivityState values.
STATES = {"online": (70, 4), "offline": (20, 1)}


class FakeNetworkManager:
    def __init__(self, address):
        self.state, self.connectivity = STATES["online"]
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        info = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        self.bus.register_object(PATH, info, self._call, self._get, None)
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", (NAME, 4)), None, Gio.DBusCallFlags.NONE, -1,
                           None)

    def _properties(self):
        return {
            "State": GLib.Variant("u", self.state),
            "Connectivity": GLib.Variant("u", self.connectivity),
            "PrimaryConnection": GLib.Variant("o", "/"),
            "PrimaryConnectionType": GLib.Variant(
                "s", "802-3-ethernet" if self.state == 70 else ""),
            "Metered": GLib.Variant("u", 4),
            "NetworkingEnabled": GLib.Variant("b", True),
        }

    def _get(self, connection, sender, path, interface, name):
        return self._properties()[name]

    def _call(self, connection, sender, path, interface, method, params, invocation):
        invocation.return_value(GLib.Variant("(u)", (self.state,)))

    def change(self, what):
        if what not in STATES:
            return
        self.state, self.connectivity = STATES[what]
        changed = {k: v for k, v in self._properties().items()
                   if k in ("State", "Connectivity", "PrimaryConnectionType")}
        self.bus.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                             GLib.Variant("(sa{sv}as)", (NAME, changed, [])))
        # Older clients follow the manager's own signals.
        self.bus.emit_signal(None, PATH, NAME, "StateChanged", GLib.Variant("(u)", (self.state,)))
        self.bus.flush_sync(None)
        print("network %s" % what, flush=True)


def main():
    manager = FakeNetworkManager(sys.argv[1])
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        manager.change(line.strip())
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                      GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    print("ready", flush=True)
    loop.run()


if __name__ == "__main__":
    main()
