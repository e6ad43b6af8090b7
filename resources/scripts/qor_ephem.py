#!/usr/bin/env python3
"""Qor's ephemeris helper, run by the program with an argument vector.

Modes (first argument), each answering on one line of standard output:
  natsat BODY DATE FRAME   natural satellites of Jupiter (BODY 4) or Saturn (BODY 5) at
                           DATE ("yyyy/mm/dd hh:mm:ss", UT): "name;ra;dec#" per satellite,
                           right ascension and declination in radians, geocentric,
                           astrometric J2000 (FRAME 1) or apparent of date (FRAME 0).
  day_num_in_year DATE     day number in the year (1..366) of DATE ("yyyy/mm/dd hh:mm:ss").
A failure answers a line beginning with "Error".
"""
import sys
from datetime import datetime

# Satellites in the order the program names them: PyEphem's class names.
SATELLITES = {
    4: ["Io", "Europa", "Ganymede", "Callisto"],
    5: ["Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus"],
}


def natsat(body, date, frame):
    import ephem

    names = SATELLITES[body]
    when = ephem.Date(date)
    parts = []
    for name in names:
        moon = getattr(ephem, name)()
        moon.compute(when)
        if frame == 1:
            ra, dec = float(moon.a_ra), float(moon.a_dec)
        else:
            ra, dec = float(moon.g_ra), float(moon.g_dec)
        parts.append("%s;%r;%r#" % (name, ra, dec))
    return "".join(parts)


def day_num_in_year(date):
    return str(datetime.strptime(date, "%Y/%m/%d %H:%M:%S").timetuple().tm_yday)


def main(argv):
    try:
        if len(argv) >= 4 and argv[0] == "natsat":
            print(natsat(int(argv[1]), argv[2], int(argv[3])))
        elif len(argv) >= 2 and argv[0] == "day_num_in_year":
            print(day_num_in_year(argv[1]))
        else:
            print("Error: unknown request " + " ".join(argv))
    except Exception as error:  # the program reads the answer line, never a traceback
        print("Error: %s" % error)


if __name__ == "__main__":
    main(sys.argv[1:])
