# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""A drag of plain text from another program, dropped on a window by the XDND protocol.

Only the source's side that a drop needs: enter, one position, the drop, and the data requests
of the target. The source serves a given number of data requests and refuses the later ones, as
a program does whose data is gone after the first: a target that asks again gets nothing.
"""

import select
import time

from Xlib import X, Xatom, display, protocol

XDND_VERSION = 5
TYPES = ("text/plain;charset=utf-8", "UTF8_STRING", "text/plain")


class DropResult:
    def __init__(self):
        self.status = None  # whether the target accepted the drag at the position
        self.finished = None  # whether the target reported the drop as taken
        self.requests = 0  # data requests served


def drop_text(display_name, target_id, x, y, text, serve=1, timeout=10.0):
    """Drags `text` to root position (x, y) over the top-level window `target_id` and drops it."""
    dpy = display.Display(display_name)
    try:
        return _drop(dpy, target_id, x, y, text.encode("utf-8"), serve, timeout)
    finally:
        dpy.close()


def _drop(dpy, target_id, x, y, data, serve, timeout):
    atom = dpy.intern_atom
    root = dpy.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = dpy.create_resource_object("window", target_id)
    selection = atom("XdndSelection")
    types = [atom(t) for t in TYPES]
    source.set_selection_owner(selection, X.CurrentTime)

    def send(name, values):
        event = protocol.event.ClientMessage(
            window=target, client_type=atom(name), data=(32, (values + [0] * 5)[:5]))
        target.send_event(event, event_mask=X.NoEventMask)
        dpy.flush()

    result = DropResult()
    send("XdndEnter", [source.id, XDND_VERSION << 24, *types])
    send("XdndPosition", [source.id, 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy")])
    dropped = False
    deadline = time.monotonic() + timeout
    while result.finished is None and time.monotonic() < deadline:
        if not dpy.pending_events():
            select.select([dpy.fileno()], [], [], 0.05)
            if not dpy.pending_events():
                continue
        event = dpy.next_event()
        if event.type == X.ClientMessage and event.client_type == atom("XdndStatus"):
            result.status = bool(event.data[1][1] & 1)
            if not dropped:
                dropped = True
                send("XdndDrop", [source.id, 0, X.CurrentTime])
        elif event.type == X.ClientMessage and event.client_type == atom("XdndFinished"):
            result.finished = bool(event.data[1][1] & 1)
        elif event.type == X.SelectionRequest:
            _answer(dpy, event, data, types, result.requests < serve)
            if event.target in types:
                result.requests += 1
    return result


def _answer(dpy, request, data, types, serving):
    prop = request.property or request.target
    if request.target == dpy.intern_atom("TARGETS"):
        request.requestor.change_property(prop, Xatom.ATOM, 32, types)
    elif request.target in types and serving:
        request.requestor.change_property(prop, request.target, 8, data)
    else:
        prop = X.NONE
    notify = protocol.event.SelectionNotify(
        time=request.time, requestor=request.requestor, selection=request.selection,
        target=request.target, property=prop)
    request.requestor.send_event(notify, event_mask=X.NoEventMask)
    dpy.flush()
