#!/usr/bin/python3
"""The baseline of sim_bench's survey figures: skyfield (python3-skyfield)
doing the work of ZENOTAR ABOVE and ZENOTAR NEXT on the same element sets.

  sky_bench.py above TLE_FILE LAT LON ALT_M T
      every set's look angles at T, those up sorted highest first
  sky_bench.py next TLE_FILE LAT LON ALT_M START HOURS
      every set's rises, culminations and sets (skyfield's find_events) in
      the window, with the azimuth at each, all sorted by time

Prints "SECONDS COUNT": the wall time of the work alone (not of loading
skyfield or reading the file) and how many lines it found. Times are Unix
seconds; UT1 is taken as UTC. A benchmark baseline only.
"""

import os
import sys
import time

from skyfield.api import EarthSatellite, load, wgs84

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from sky_reference import element_sets  # noqa: E402


def main(argv):
    if len(argv) != 8 or argv[1] not in ("above", "next"):
        sys.exit(__doc__)
    ts = load.timescale(delta_t=69.184)  # TT - UTC from 2017: UT1 = UTC
    sets = element_sets(argv[2])
    station = wgs84.latlon(float(argv[3]), float(argv[4]), float(argv[5]))
    start = ts.tt_jd(float(argv[6]) / 86400.0 + 2440587.5 + 69.184 / 86400.0)
    satellites = [EarthSatellite(one, two, "", ts) for one, two in sets]
    began = time.perf_counter()
    found = []
    if argv[1] == "above":
        for sat in satellites:
            el, az, distance = (sat - station).at(start).altaz()
            if el.degrees >= 0:
                found.append((-el.degrees, az.degrees, distance.km))
    else:
        end = ts.tt_jd(start.tt + float(argv[7]) / 24.0)
        for sat in satellites:
            times, events = sat.find_events(station, start, end, altitude_degrees=0.0)
            if len(times):
                azimuths = (sat - station).at(times).altaz()[1].degrees
                found.extend(zip(times.tt, events, azimuths))
    found.sort()
    print(time.perf_counter() - began, len(found))


if __name__ == "__main__":
    main(sys.argv)
