// Frames and look angles. The Earth-fixed frame is TEME turned by the mean
// sidereal time (polar motion neglected); geodetic coordinates use WGS-84.

#include "sim/orbit/frames.h"

#include <math.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/time_scales.h"

namespace {

/// The cosine and sine of the sidereal angle at time, kept for the last
/// time asked: a survey of the catalogue turns every satellite at one time.
void earth_angle(double time, double* c, double* s) {
  static thread_local double last_time = NAN, last_offset = NAN, last_c = 1, last_s = 0;
  if (time != last_time || ut1_minus_utc() != last_offset) {
    double theta = gmst(time);
    last_time = time;
    last_offset = ut1_minus_utc();
    last_c = cos(theta);
    last_s = sin(theta);
  }
  *c = last_c;
  *s = last_s;
}

}  // namespace

Vec3 teme_to_ecef(Vec3 teme, double time) {
  double c, s;
  earth_angle(time, &c, &s);
  return {c * teme.x + s * teme.y, -s * teme.x + c * teme.y, teme.z};
}

Vec3 teme_velocity_to_ecef(Vec3 v, Vec3 ecef, double time) {
  double c, s;
  earth_angle(time, &c, &s);
  return {c * v.x + s * v.y + EARTH_ROTATION * ecef.y, -s * v.x + c * v.y - EARTH_ROTATION * ecef.x,
          v.z};
}

Geodetic ecef_to_geodetic(Vec3 p) {
  double lon = atan2(p.y, p.x);
  double rho = sqrt(p.x * p.x + p.y * p.y);
  double lat = atan2(p.z, rho * (1 - WGS84_E2));
  double n = WGS84_A;
  for (int i = 0; i < 10; ++i) {  // converges to 1e-14 radian in four or five
    double sl = sin(lat);
    n = WGS84_A / sqrt(1 - WGS84_E2 * sl * sl);
    double next = atan2(p.z + n * WGS84_E2 * sl, rho);
    if (next == lat)
      break;  // a fixed point: the iterations left would give it again
    lat = next;
  }
  double sl = sin(lat), cl = cos(lat);
  n = WGS84_A / sqrt(1 - WGS84_E2 * sl * sl);
  double alt = fabs(cl) > 1e-9 ? rho / cl - n : fabs(p.z) - n * (1 - WGS84_E2);
  return {lat / DEG, lon / DEG, alt};
}

Vec3 geodetic_to_ecef(Geodetic g) {
  double lat = g.lat * DEG, lon = g.lon * DEG;
  double sl = sin(lat), cl = cos(lat);
  double n = WGS84_A / sqrt(1 - WGS84_E2 * sl * sl);
  return {(n + g.alt) * cl * cos(lon), (n + g.alt) * cl * sin(lon),
          (n * (1 - WGS84_E2) + g.alt) * sl};
}

LookAngles look_angles(Geodetic station, Vec3 ecef) {
  Vec3 origin = geodetic_to_ecef(station);
  double dx = ecef.x - origin.x, dy = ecef.y - origin.y, dz = ecef.z - origin.z;
  double lat = station.lat * DEG, lon = station.lon * DEG;
  double sl = sin(lat), cl = cos(lat), so = sin(lon), co = cos(lon);
  double east = -so * dx + co * dy;
  double north = -sl * co * dx - sl * so * dy + cl * dz;
  double up = cl * co * dx + cl * so * dy + sl * dz;
  double range = sqrt(dx * dx + dy * dy + dz * dz);
  double az = fmod(atan2(east, north) / DEG + 360, 360);  // from 0 up to, not including, 360
  return {az, asin(up / range) / DEG, range};
}

StationFrame station_frame(Geodetic station) {
  double lat = station.lat * DEG, lon = station.lon * DEG;
  return {geodetic_to_ecef(station), {cos(lat) * cos(lon), cos(lat) * sin(lon), sin(lat)}};
}

double elevation_seen(const StationFrame& frame, Vec3 ecef) {
  double dx = ecef.x - frame.origin.x, dy = ecef.y - frame.origin.y, dz = ecef.z - frame.origin.z;
  double up = dx * frame.up.x + dy * frame.up.y + dz * frame.up.z;
  return asin(up / sqrt(dx * dx + dy * dy + dz * dz)) / DEG;
}

double range_rate(Geodetic station, Vec3 ecef, Vec3 v) {
  Vec3 origin = geodetic_to_ecef(station);
  double dx = ecef.x - origin.x, dy = ecef.y - origin.y, dz = ecef.z - origin.z;
  return (dx * v.x + dy * v.y + dz * v.z) / sqrt(dx * dx + dy * dy + dz * dz);
}

bool below_ground(Vec3 p) {
  const double b2 = WGS84_A * WGS84_A * (1 - WGS84_E2);
  return !((p.x * p.x + p.y * p.y) / (WGS84_A * WGS84_A) + p.z * p.z / b2 >= 1);
}
