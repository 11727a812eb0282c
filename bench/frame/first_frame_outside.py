#!/usr/bin/env python3
"""Time to the first frame seen from outside: how long after its start the viewer, opening
FILE from the command line, shows the model on the screen, by polling the screen's pixels,
against `polyvane --info FILE` in the same rounds.

    bench/frame/first_frame_outside.py POLYVANE FILE... [--rounds 5] [--display :96]

The viewer runs on an Xvfb display of its own (Mesa's software renderer, settings in a
temporary folder). From its start, the row of the screen through the middle of the view's
place is read with XGetImage every POLL seconds; the model is on the screen once a pixel of
that row is neither the view's background (51, 153, 204) nor a grey of the window's panels.
The figure is the time of the first poll that sees it, so it is late by up to one poll
interval (printed, with the polls' own time). The rounds interleave the two commands; the
figures are medians.
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import time

from first_frame import info_seconds, viewer_display

BACKGROUND = (51, 153, 204)
POLL = 0.005  # seconds between two reads of the row
LIMIT = 120  # seconds to wait for the model


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads one row of the root window of `display` (24-bit TrueColor, 32 bits a pixel)."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage = None  # a macro in Xlib: the image is freed with XFree
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise SystemExit(f"cannot open display {display}")
        self.root = self.x.XDefaultRootWindow(self.display)

    def model_in_row(self, y, width):
        image = self.x.XGetImage(self.display, self.root, 0, y, width, 1, 0xFFFFFFFF, 2)
        if not image:
            return False
        try:
            row = ctypes.string_at(image.contents.data, width * 4)
        finally:
            self.x.XFree(image.contents.data)
            self.x.XFree(image)
        for i in range(0, width * 4, 4):
            b, g, r = row[i], row[i + 1], row[i + 2]
            if r == g == b:
                continue  # the panels, the screen's black
            if max(abs(r - BACKGROUND[0]), abs(g - BACKGROUND[1]), abs(b - BACKGROUND[2])) > 24:
                return True
        return False


def shown_seconds(polyvane, model, env, screen, row):
    """Seconds from the viewer's start to the first poll that sees the model."""
    start = time.perf_counter()
    proc = subprocess.Popen([polyvane, model], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=env)
    try:
        while proc.poll() is None and time.perf_counter() - start < LIMIT:
            if screen.model_in_row(row, 1280):
                return time.perf_counter() - start
            time.sleep(POLL)
        raise SystemExit(f"the viewer did not show {model} (a model that fills the view, or"
                         " none of whose pixels fall on the row, is not seen)")
    finally:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("polyvane")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", default=":96")
    args = parser.parse_args()

    with viewer_display(args.display) as env:
        screen = Screen(args.display)
        # The view of the window at its design place (260, 82): its middle row.
        row = 82 + 20 + 58 + 425 // 2
        start = time.perf_counter()
        for _ in range(20):
            screen.model_in_row(row, 1280)
        read = (time.perf_counter() - start) / 20
        print(f"load average at the start: {os.getloadavg()[0]:.2f}; a poll every "
              f"{POLL * 1000:.0f} ms, each read of the row {read * 1000:.2f} ms")
        print(f"{'file':<24} {'--info':>8} {'shown':>8} {'shown - info':>13}")
        for model in args.files:
            info, shown = [], []
            for _ in range(args.rounds):
                info.append(info_seconds(args.polyvane, model, env, []))
                shown.append(shown_seconds(args.polyvane, model, env, screen, row))
            i, s = statistics.median(info), statistics.median(shown)
            print(f"{os.path.basename(model):<24} {i:7.3f}s {s:7.3f}s {s - i:+12.3f}s")
        print(f"load average at the end: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
