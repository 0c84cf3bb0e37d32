#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Asks an X11 window to close as a window manager's close button would:
a WM_DELETE_WINDOW client message. Usage: close-window.py WINDOW_ID"""
import sys

from Xlib import X, display, protocol

def main():
    theDisplay = display.Display()
    theWindow = theDisplay.create_resource_object("window", int(sys.argv[1], 0))
    theProtocols = theDisplay.intern_atom("WM_PROTOCOLS")
    theDelete = theDisplay.intern_atom("WM_DELETE_WINDOW")
    theEvent = protocol.event.ClientMessage(window=theWindow, client_type=theProtocols,
                                            data=(32, [theDelete, X.CurrentTime, 0, 0, 0]))
    theWindow.send_event(theEvent, event_mask=X.NoEventMask)
    theDisplay.flush()

if __name__ == "__main__":
    main()
