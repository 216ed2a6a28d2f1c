#!/usr/bin/python3
"""References for what the simulator says of the sky: Debian's python3-ephem
(PyEphem) for the Sun and the Moon, python3-skyfield for satellites seen
from a station. UT1 is taken as UTC on both sides, as the simulator does by
default (skyfield's delta T is set to TT - UTC), or offset by --ut1-utc.

  sky_reference.py [--ut1-utc S] body sun|moon LAT LON ALT_M T...
      "T az el range_km" of the body's centre, topocentric, no refraction
  sky_reference.py [--ut1-utc S] look LINE1 LINE2 LAT LON ALT_M T...
      "T az el range_km rate_km_s shadow_km sun_el" of the satellite: its
      range rate and how far the segment to the Sun passes outside 6378.137 km
  sky_reference.py [--ut1-utc S] ground LINE1 LINE2 T...
      "T lat lon" of the point under the satellite, geodetic on WGS-84
  sky_reference.py [--ut1-utc S] passes LINE1 LINE2 LAT LON ALT_M START END
      per pass: "pass RISE MAX SET RISE_AZ MAX_AZ SET_AZ VISIBLE BORDERLINE TURN",
      times in Unix seconds from skyfield's elevations every 10 s refined to 0.01 s,
      visible seconds counted a second at a time, the seconds whose sunlight
      (10 km) or twilight (0.02 degree) lies too near its edge to count
      either way, and how far the azimuth turns in the second about the top

  sky_reference.py [--ut1-utc S] above TLE_FILE LAT LON ALT_M T
      "CATALOGUE az el range_km rate_km_s shadow_km" for every element set
      of the file, as look gives them
  sky_reference.py [--ut1-utc S] next TLE_FILE LAT LON ALT_M START END
      "CATALOGUE" and then what passes gives, for every pass of every element
      set of the file

T and times are Unix seconds (UTC). Test data and an oracle only.
"""

import math
import sys

import ephem
import numpy
from skyfield.api import EarthSatellite, load, wgs84

from sgp4_reference import crossing, highest

UNIX_EPOCH_DJD = 25567.5  # PyEphem counts days from 1899-12-31 12:00 UTC
EARTH_RADIUS = 6378.137
AU_KM = 149597870.7
TAI_UTC = [(63072000, 10), (78796800, 11), (94694400, 12), (126230400, 13), (157766400, 14),
           (189302400, 15), (220924800, 16), (252460800, 17), (283996800, 18), (315532800, 19),
           (362793600, 20), (394329600, 21), (425865600, 22), (489024000, 23), (567993600, 24),
           (631152000, 25), (662688000, 26), (709948800, 27), (741484800, 28), (773020800, 29),
           (820454400, 30), (867715200, 31), (915148800, 32), (1136073600, 33),
           (1230768000, 34), (1341100800, 35), (1435708800, 36), (1483228800, 37)]
UT1_UTC = 0.0


def tt_minus_ut1(unix):
    leap = 0
    for start, seconds in TAI_UTC:
        if unix >= start:
            leap = seconds
    return 32.184 + leap - UT1_UTC


def observer(lat, lon, alt_m, unix):
    o = ephem.Observer()
    o.lat, o.lon, o.elevation = math.radians(lat), math.radians(lon), alt_m
    o.pressure = 0  # no refraction
    o.date = ephem.Date(unix / 86400.0 + UNIX_EPOCH_DJD + UT1_UTC / 86400.0)
    return o


def body(name, lat, lon, alt_m, times):
    for t in times:
        o = observer(lat, lon, alt_m, t)
        b = ephem.Sun() if name == "sun" else ephem.Moon()
        b.compute(o)
        # Computed for an observer, PyEphem's earth_distance is topocentric.
        r = b.earth_distance * AU_KM
        print(t, math.degrees(b.az), math.degrees(b.alt), r)


def timescale(unix_times):
    """Skyfield's time scale with UT1 = UTC + UT1_UTC at these times."""
    ts = load.timescale(delta_t=tt_minus_ut1(unix_times[0]))
    return ts


def skyfield_times(ts, unix_times):
    return ts.tt_jd([u / 86400.0 + 2440587.5 + (tt_minus_ut1(u) + UT1_UTC) / 86400.0
                     for u in unix_times])


def sun_gcrs_km(unix):
    s = ephem.Sun()
    s.compute(ephem.Date(unix / 86400.0 + UNIX_EPOCH_DJD), epoch=ephem.J2000)
    d = s.earth_distance * AU_KM
    return (d * math.cos(s.a_dec) * math.cos(s.a_ra), d * math.cos(s.a_dec) * math.sin(s.a_ra),
            d * math.sin(s.a_dec))


def shadow_margin(sat, sun):
    u = [sun[i] - sat[i] for i in range(3)]
    along = -sum(sat[i] * u[i] for i in range(3)) / sum(x * x for x in u)
    along = min(max(along, 0.0), 1.0)
    return math.sqrt(sum((sat[i] + along * u[i]) ** 2 for i in range(3))) - EARTH_RADIUS


def sun_elevation(lat, lon, alt_m, unix):
    o = observer(lat, lon, alt_m, unix)
    s = ephem.Sun()
    s.compute(o)
    return math.degrees(s.alt)


def look(one, two, lat, lon, alt_m, times):
    ts = timescale(times)
    sat = EarthSatellite(one, two, "", ts)
    station = wgs84.latlon(lat, lon, alt_m)
    for u in times:
        t = skyfield_times(ts, [u])[0]
        topocentric = (sat - station).at(t)
        el, az, distance = topocentric.altaz()
        r, v = topocentric.position.km, topocentric.velocity.km_per_s
        rate = sum(r[i] * v[i] for i in range(3)) / distance.km
        margin = shadow_margin(sat.at(t).position.km, sun_gcrs_km(u))
        print(u, az.degrees, el.degrees, distance.km, rate, margin, sun_elevation(lat, lon, alt_m, u))


def look_without_sun(one, two, lat, lon, alt_m, u):
    """look at one time, without the Sun's elevation."""
    ts = timescale([u])
    sat = EarthSatellite(one, two, "", ts)
    t = skyfield_times(ts, [u])[0]
    topocentric = (sat - wgs84.latlon(lat, lon, alt_m)).at(t)
    el, az, distance = topocentric.altaz()
    if math.isnan(el.degrees):
        return
    r, v = topocentric.position.km, topocentric.velocity.km_per_s
    rate = sum(r[i] * v[i] for i in range(3)) / distance.km
    print(az.degrees, el.degrees, distance.km, rate, shadow_margin(sat.at(t).position.km, sun_gcrs_km(u)))


def passes(one, two, lat, lon, alt_m, start, end):
    ts = timescale([start])
    sat = EarthSatellite(one, two, "", ts)
    station = wgs84.latlon(lat, lon, alt_m)
    look = lambda u: (sat - station).at(skyfield_times(ts, [u])[0]).altaz()
    elevation = lambda u: look(u)[0].degrees
    azimuth = lambda u: look(u)[1].degrees
    # Elevations every 10 s (skyfield's find_events samples too sparsely for
    # a Molniya orbit), each change of sign refined.
    grid = numpy.arange(start, end + 5, 10.0)
    grid[-1] = min(grid[-1], end)
    up = (sat - station).at(skyfield_times(ts, list(grid))).altaz()[0].degrees > 0
    for i in range(len(grid) - 1):
        if up[i] or not up[i + 1]:
            continue
        j = i + 1
        while j < len(grid) and up[j]:
            j += 1
        if j == len(grid):
            break  # still up at the window's end
        rise = crossing(elevation, grid[i], grid[i + 1])
        set_ = crossing(elevation, grid[j - 1], grid[j])
        inside = list(grid[i + 1:j])
        heights = (sat - station).at(skyfield_times(ts, inside)).altaz()[0].degrees
        best = inside[int(numpy.argmax(heights))]
        top = highest(elevation, max(rise, best - 10), min(set_, best + 10))
        turn = abs((azimuth(top + 0.5) - azimuth(top - 0.5) + 180) % 360 - 180)
        visible, borderline = count_visible(sat, ts, lat, lon, alt_m, rise, set_)
        print("pass", rise, top, set_, azimuth(rise), azimuth(top), azimuth(set_), visible,
              borderline, turn)


def count_visible(sat, ts, lat, lon, alt_m, rise, set_):
    """Whole seconds of the pass at which the satellite is lit against a sky
    with the Sun at or below -6 degrees; and those too near either edge. The
    Sun is taken each minute, the satellite every 10 s, and both interpolated
    between."""
    seconds = numpy.arange(math.ceil(rise), set_, 1.0)
    if len(seconds) == 0:
        return 0, 0
    minutes = numpy.arange(seconds[0], seconds[-1] + 61, 60.0)
    suns = numpy.array([sun_gcrs_km(m) for m in minutes])
    sun_els = numpy.array([sun_elevation(lat, lon, alt_m, m) for m in minutes])
    # Positions every 10 s, between them linear: off by 0.1 km at most, far
    # inside the 10 km counted as borderline.
    grid = numpy.arange(seconds[0], seconds[-1] + 11, 10.0)
    known = sat.at(skyfield_times(ts, list(grid))).position.km
    positions = numpy.array([numpy.interp(seconds, grid, known[i]) for i in range(3)]).T
    sun = numpy.array([numpy.interp(seconds, minutes, suns[:, i]) for i in range(3)]).T
    u = sun - positions
    along = numpy.clip(-numpy.sum(positions * u, axis=1) / numpy.sum(u * u, axis=1), 0.0, 1.0)
    nearest = positions + along[:, None] * u
    margin = numpy.sqrt(numpy.sum(nearest * nearest, axis=1)) - EARTH_RADIUS
    dark = -6.0 - numpy.interp(seconds, minutes, sun_els)
    visible = int(numpy.sum((margin >= 0) & (dark >= 0)))
    borderline = int(numpy.sum((numpy.abs(margin) < 10) | (numpy.abs(dark) < 0.02)))
    return visible, borderline


def element_sets(path):
    one, sets = None, []
    with open(path) as f:
        for line in f:
            if line.startswith("1 "):
                one = line.rstrip("\n")
            elif line.startswith("2 ") and one:
                sets.append((one, line.rstrip("\n")))
    return sets


def survey(path, lat, lon, alt_m, each):
    """Runs each for every element set of the file, its lines prefixed with
    the set's catalogue number; a set SGP4 cannot follow is left out."""
    real_print = print
    for one, two in element_sets(path):
        prefix = one[2:7].strip()
        globals()["print"] = lambda *words: real_print(prefix, *words)
        try:
            each(one, two)
        except (RuntimeError, ValueError, ZeroDivisionError):
            pass
        finally:
            globals()["print"] = real_print


def ground(one, two, times):
    ts = timescale(times)
    sat = EarthSatellite(one, two, "", ts)
    for u in times:
        lat, lon = wgs84.latlon_of(sat.at(skyfield_times(ts, [u])[0]))
        print(u, lat.degrees, lon.degrees)


def main(argv):
    global UT1_UTC
    if argv[1:2] == ["--ut1-utc"]:
        UT1_UTC = float(argv[2])
        argv = argv[:1] + argv[3:]
    if argv[1:2] == ["body"] and len(argv) >= 7:
        body(argv[2], *map(float, argv[3:6]), list(map(float, argv[6:])))
    elif argv[1:2] == ["look"] and len(argv) >= 8:
        look(argv[2], argv[3], *map(float, argv[4:7]), list(map(float, argv[7:])))
    elif argv[1:2] == ["ground"] and len(argv) >= 5:
        ground(argv[2], argv[3], list(map(float, argv[4:])))
    elif argv[1:2] == ["passes"] and len(argv) == 9:
        passes(argv[2], argv[3], *map(float, argv[4:9]))
    elif argv[1:2] == ["above"] and len(argv) == 7:
        lat, lon, alt_m, t = map(float, argv[3:7])
        survey(argv[2], lat, lon, alt_m, lambda one, two: look_without_sun(one, two, lat, lon, alt_m, t))
    elif argv[1:2] == ["next"] and len(argv) == 8:
        lat, lon, alt_m, start, end = map(float, argv[3:8])
        survey(argv[2], lat, lon, alt_m, lambda one, two: passes(one, two, lat, lon, alt_m, start, end))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
