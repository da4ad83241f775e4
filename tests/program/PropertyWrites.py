# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Counts what a program asks the X server to write into one window property.

A pass-through between the program and the test's real Xvfb server: the program is given the
display that it listens on, and every byte goes on to the server and back unchanged. The requests
on their way are read only as far as their kind and length: each ChangeProperty of the watched
property is counted for the window it names, what a property's PropertyNotify cannot show (the
test would have to watch a window from before its first request, and Qt sets its icon in the same
buffer that makes the window).
"""

import collections
import os
import socket
import struct
import threading

CHANGE_PROPERTY = 18  # the core protocol's request code


def _padded(n):
    return (n + 3) // 4 * 4


class _Requests:
    """The client's side of one connection: the set-up, then requests, possibly of the
    BIG-REQUESTS form (length 0, then a 32-bit length)."""

    def __init__(self, atom, counts, lock):
        self.atom, self.counts, self.lock = atom, counts, lock
        self.buffer = bytearray()
        self.order = None
        self.skip = 0

    def feed(self, data):
        self.buffer += data
        while True:
            if self.skip:
                dropped = min(self.skip, len(self.buffer))
                del self.buffer[:dropped]
                self.skip -= dropped
                if self.skip:
                    return
            if self.order is None:
                if len(self.buffer) < 12:
                    return
                self.order = "<" if self.buffer[0] == ord("l") else ">"
                name, data_length = struct.unpack_from(self.order + "HH", self.buffer, 6)
                self.skip = 12 + _padded(name) + _padded(data_length)
                continue
            if len(self.buffer) < 4:
                return
            (length,) = struct.unpack_from(self.order + "H", self.buffer, 2)
            fields = 4
            if length == 0:
                if len(self.buffer) < 8:
                    return
                (length,) = struct.unpack_from(self.order + "I", self.buffer, 4)
                fields = 8
            if self.buffer[0] == CHANGE_PROPERTY:
                if len(self.buffer) < fields + 8:
                    return
                window, prop = struct.unpack_from(self.order + "II", self.buffer, fields)
                if prop == self.atom:
                    with self.lock:
                        self.counts[window] += 1
            self.skip = length * 4


class PropertyWrites:
    """Listens on a display of its own, passed on to the server of `display_name`; `counts`
    holds, per window id, the ChangeProperty requests of the property `atom`."""

    def __init__(self, display_name, atom):
        self.atom = atom
        self.counts = collections.Counter()
        self.lock = threading.Lock()
        self.server_path = "/tmp/.X11-unix/X" + display_name.lstrip(":").split(".")[0]
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        # An abstract name, which libxcb tries first: taking one is the check that no other
        # server has it, and it leaves no file behind. Far above the numbers Xvfb gives itself.
        for number in range(7100, 7400):
            try:
                self.listener.bind(f"\0/tmp/.X11-unix/X{number}")
            except OSError:
                continue
            self.display = f":{number}"
            break
        else:
            raise RuntimeError("no free display number for the pass-through")
        self.listener.listen(8)
        threading.Thread(target=self._accept, daemon=True).start()

    def sent(self, window_id):
        with self.lock:
            return self.counts[window_id]

    def windows(self):
        with self.lock:
            return {w for w, n in self.counts.items() if n}

    def close(self):
        self.listener.close()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.server_path)
            requests = _Requests(self.atom, self.counts, self.lock)
            threading.Thread(target=self._pump, args=(client, server, requests.feed),
                             daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, None), daemon=True).start()

    @staticmethod
    def _pump(source, target, look):
        # Descriptors go along with the bytes they came with: MIT-SHM hands the server its
        # shared memory so, and the server its replies' segments.
        room = socket.CMSG_SPACE(16 * struct.calcsize("i"))
        try:
            while True:
                data, ancillary, _, _ = source.recvmsg(65536, room)
                if not data:
                    break
                if look is not None:
                    look(data)
                fds = []
                for level, kind, payload in ancillary:
                    if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                        usable = len(payload) - len(payload) % struct.calcsize("i")
                        fds += list(struct.unpack(f"{usable // 4}i", payload[:usable]))
                sent = target.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                                struct.pack(f"{len(fds)}i", *fds))] if fds
                                      else [])
                if sent < len(data):
                    target.sendall(data[sent:])
                for fd in fds:
                    os.close(fd)
        except OSError:
            pass
        finally:
            for end in (source, target):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
