#!/usr/bin/python3
"""A freedesktop notification service for tests, on the session bus it is given: every Notify is
written to standard output as one JSON line, and a notification with a "default" action is clicked
half a second later (the ActionInvoked signal), as a player would click it."""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.last = 0

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.last += 1
        nid = self.last
        print(json.dumps({"id": nid, "app": str(app), "summary": str(summary), "body": str(body),
                          "actions": [str(a) for a in actions]}), flush=True)
        if "default" in actions:
            GLib.timeout_add(500, self.click, nid)
        return nid

    def click(self, nid):
        self.ActionInvoked(nid, "default")
        print(json.dumps({"clicked": nid}), flush=True)
        return False

    @dbus.service.method(IFACE, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(IFACE, in_signature="u")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.method(IFACE, out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "cardgame tests", "1.0", "1.2")

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(IFACE, bus)  # noqa: F841 (held for the life of the service)
    Notifications(bus)
    print(json.dumps({"ready": True}), flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
