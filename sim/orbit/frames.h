// From SGP4's inertial frame to the ground: Earth-fixed and geodetic
// coordinates (WGS-84) and look angles from a station.
#ifndef ZENOTAR_SIM_ORBIT_FRAMES_H_
#define ZENOTAR_SIM_ORBIT_FRAMES_H_

struct Vec3 {
  double x, y, z;
};

/// Latitude and longitude in degrees (longitude from -180 to 180), altitude in km.
struct Geodetic {
  double lat, lon, alt;
};

/// Azimuth and elevation in degrees, range in km.
struct LookAngles {
  double az, el, range;
};

/// A station's place and its vertical, Earth-fixed (km, and a unit vector).
struct StationFrame {
  Vec3 origin, up;
};

/// The Royal Observatory, Greenwich: the ground station unless one is given.
inline constexpr Geodetic GREENWICH = {51.4779, -0.0015, 0.046};

/// Turns a TEME position at time into Earth-fixed coordinates.
Vec3 teme_to_ecef(Vec3 teme, double time);

/// Turns a TEME velocity into the Earth-fixed frame, where the satellite is
/// at ecef (the Earth's rotation taken out).
Vec3 teme_velocity_to_ecef(Vec3 teme_velocity, Vec3 ecef, double time);

/// WGS-84 geodetic coordinates of an Earth-fixed point.
Geodetic ecef_to_geodetic(Vec3 ecef);

/// Earth-fixed point of WGS-84 geodetic coordinates.
Vec3 geodetic_to_ecef(Geodetic point);

/// Where the satellite at ecef appears from the station.
LookAngles look_angles(Geodetic station, Vec3 ecef);

/// The station's place and vertical.
StationFrame station_frame(Geodetic station);

/// The elevation in degrees of the Earth-fixed point seen from the station.
double elevation_seen(const StationFrame& frame, Vec3 ecef);

/// How fast the distance from the station to a point at ecef moving at
/// velocity (Earth-fixed) grows, km/s: negative while it comes closer.
double range_rate(Geodetic station, Vec3 ecef, Vec3 velocity);

/// True when an Earth-fixed point lies below the WGS-84 ellipsoid.
bool below_ground(Vec3 ecef);

#endif  // ZENOTAR_SIM_ORBIT_FRAMES_H_
