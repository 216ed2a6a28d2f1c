#!/usr/bin/python3
"""The reference of the catalogue-loading benchmark: python3-sgp4 reading the
same file, each set made a satellite ready to propagate.

  load_reference.py two-line FILE | omm-csv FILE
      prints "SECONDS SETS": the time the reading took, without the
      interpreter's start, and the sets it made

A benchmark's baseline only: nothing of the product uses it.
"""

import sys
import time

from sgp4 import omm
from sgp4.api import Satrec


def main(argv):
    if len(argv) != 3 or argv[1] not in ("two-line", "omm-csv"):
        sys.exit(__doc__)
    start = time.perf_counter()
    satellites = []
    with open(argv[2]) as f:
        if argv[1] == "two-line":
            lines = f.read().splitlines()
            for one, two in zip(lines, lines[1:]):
                if one.startswith("1 ") and two.startswith("2 "):
                    satellites.append(Satrec.twoline2rv(one, two))
        else:
            for fields in omm.parse_csv(f):
                satellite = Satrec()
                omm.initialize(satellite, fields)
                satellites.append(satellite)
    print(time.perf_counter() - start, len(satellites))


if __name__ == "__main__":
    main(sys.argv)
