#!/usr/bin/python3
"""Makes sim/data/coastlines.txt, the coastlines zenotar-sim draws on its
world map, from GSHHG's crude level as Debian ships it (packages gmt and
gmt-gshhg-low). Not part of the build: run it by hand to remake the file.

  scripts/coastlines.py > sim/data/coastlines.txt

The shorelines of level 1 (land and ocean) are kept, each a polyline of
"LON LAT" lines in tenths of a degree, a ">" line before each; points closer
than MIN_STEP degrees to the last one kept are left out (the finest map has
0.9 degrees a dot), a polyline's ends always kept.
"""

import math
import subprocess
import sys

MIN_STEP = 0.9


def polylines():
    text = subprocess.run(["gmt", "coast", "-R-180/180/-90/90", "-Dc", "-W1", "-M"],
                          check=True, capture_output=True, text=True).stdout
    line = []
    for row in text.splitlines():
        if row.startswith(">"):
            if line:
                yield line
            line = []
        elif row.strip():
            lon, lat = map(float, row.split()[:2])
            line.append((lon, lat))
    if line:
        yield line


def thinned(line):
    kept = [line[0]]
    for point in line[1:-1]:
        if math.dist(point, kept[-1]) >= MIN_STEP:
            kept.append(point)
    if len(line) > 1:
        kept.append(line[-1])
    return kept


def main():
    print("# GSHHG 2.3.7, crude level, shorelines of level 1 (gmt coast -Dc -W1 -M);")
    print("# by Paul Wessel and Walter H. F. Smith, LGPL-3+. Made by scripts/coastlines.py.")
    for line in polylines():
        print(">")
        for lon, lat in thinned(line):
            lon = lon - 360 if lon >= 180 else lon
            print(f"{lon:.1f} {lat:.1f}")


if __name__ == "__main__":
    main()
    sys.stdout.flush()
