#!/usr/bin/python3
"""Feeds a recorded NMEA log through gpsd's FakePTY: prints the pty's name, then cycles the
log's sentences until the test closes standard input or 20 seconds pass."""
import select
import sys
import time

import gps.fake

with open(sys.argv[1], "rb") as log:
    load = gps.fake.TestLoad(log)
pty = gps.fake.FakePTY(load, speed=9600)
print(pty.byname, flush=True)
end = time.time() + 20
while time.time() < end:
    if select.select([sys.stdin], [], [], 0)[0] and not sys.stdin.readline():
        break
    pty.feed()
    time.sleep(0.05)
