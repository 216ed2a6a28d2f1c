// The world map. The footprint's edge is traced by its bearing from the
// sub-satellite point, by the spherical triangle of the point, the edge and
// the pole; so an edge around a pole comes out all the way round the map.

#include "sim/answers/world_map.h"

#include <math.h>
#include <stdlib.h>

#include <map>
#include <mutex>

#include "sim/answers/trace.h"
#include "sim/orbit/constants.h"
#include "sim/orbit/observe.h"

// Text read by coastline_points: a line starting with '>' opens a new polyline, a line starting
// with '#' is passed over, and any other line gives a longitude followed by a latitude.
extern const char COASTLINES[];

namespace {

constexpr double SPHERE_KM = 6371;

/// The coastlines as polylines of (lon, lat), read once.
const std::vector<std::vector<std::pair<double, double>>>& coastline_points() {
  // A function-local static, so the text is parsed on the first call only; C++ makes that first
  // initialisation thread-safe.
  static const std::vector<std::vector<std::pair<double, double>>> lines = [] {
    std::vector<std::vector<std::pair<double, double>>> read;
    const char* at = COASTLINES;
    while (*at != '\0') {
      if (*at == '>') {
        read.emplace_back();
      } else if (*at != '#' && !read.empty()) {
        char* end = nullptr;
        // When no number can be read at all, end stays at the start of the line, the test below
        // fails, and the line adds nothing.
        double lon = strtod(at, &end);
        double lat = strtod(end, &end);
        if (end != at)
          read.back().emplace_back(lon, lat);
      }
      // Moves to the character just after the next newline, or stops at the terminating NUL when
      // there is none.
      while (*at != '\0' && *at++ != '\n') {
      }
    }
    return read;
  }();
  return lines;
}

/// Draws pieces, every n-th dot of each.
void draw_pieces(Canvas* canvas, const std::vector<std::vector<Dot>>& pieces, size_t n) {
  for (const std::vector<Dot>& piece : pieces)
    draw_dots(canvas, every_nth(piece, n));
}

}  // namespace

Dot map_dot(double lat, double lon, int width) {
  double w = 2.0 * width, h = width;
  // fmod keeps the sign of its argument, so the inner result can be negative and needs 360 added
  // before the outer fmod. Example: lon = -190 gives fmod(-10, 360) = -10, then 350, which is 170
  // degrees east.
  double wrapped = fmod(fmod(lon + 180, 360) + 360, 360);  // from 0 up to 360
  // Example with width 40: W is 80 dots, and lon = 0 gives wrapped = 180, so x = 40, the middle of
  // the map.
  int x = static_cast<int>(floor(wrapped * w / 360));
  int y = static_cast<int>(floor((90 - lat) * h / 180));
  // The clamps keep the dot on the map. lat = -90 gives y = width, which becomes width - 1; a
  // latitude above 90 gives a negative y, which becomes 0.
  return {x < 2 * width ? x : 2 * width - 1, y < 0 ? 0 : y < width ? y : width - 1};
}

std::vector<std::vector<Dot>> ground_track(const Satellite& satellite, double start, double seconds,
                                           int width) {
  // Returns false where SGP4 reports an error for time t, so no dot is made for that time.
  auto at = [&](double t, Dot* dot) {
    Vec3 ecef, velocity;
    if (earth_fixed_state(satellite, t, &ecef, &velocity) != SGP4_OK)
      return false;
    Geodetic point = ecef_to_geodetic(ecef);
    *dot = map_dot(point.lat, point.lon, width);
    return true;
  };
  return trace(start, start + seconds, at, 2 * width);
}

std::vector<std::vector<Dot>> footprint_edge(double lat, double lon, double alt_km, int width) {
  // rho is the angle at the Earth's centre between the sub-satellite point and the horizon: cos
  // rho = R / (R + h). Example: h = 420 km gives 6371 / 6791 ≈ 0.938, so rho ≈ 20.3 degrees. A
  // negative altitude is treated as 0, which gives rho = 0.
  double rho = acos(SPHERE_KM / (SPHERE_KM + fmax(alt_km, 0.0)));
  double phi = lat * DEG;
  auto at = [&](double bearing, Dot* dot) {
    double theta = bearing * DEG;
    // Latitude of the point that lies rho away from (lat, lon) along the bearing theta, by the
    // spherical law of cosines.
    double lat2 = asin(sin(phi) * cos(rho) + cos(phi) * sin(rho) * cos(theta));
    // The longitude can fall outside -180 to 180; map_dot wraps it back onto the map.
    double lon2 = lon * DEG + atan2(sin(theta) * sin(rho) * cos(phi), cos(rho) - sin(phi) * sin(lat2));
    *dot = map_dot(lat2 / DEG, lon2 / DEG, width);
    return true;
  };
  // Bearings from 0 to 360 degrees go once round the whole edge.
  return trace(0, 360, at, 2 * width);
}

std::vector<std::vector<Dot>> coastlines(int width) {
  std::vector<std::vector<Dot>> pieces;
  for (const auto& line : coastline_points()) {
    pieces.emplace_back();
    for (size_t i = 0; i < line.size(); ++i) {
      Dot dot = map_dot(line[i].second, line[i].first, width);
      // A jump of more than width dots (half the map) between neighbouring points is taken as
      // crossing the map's side. Example with width 40: x = 79 then x = 0 differ by 79, so a new
      // piece begins instead of a line drawn across the map.
      if (i == 0 || abs(dot.x - pieces.back().back().x) > width) {
        if (i != 0)
          pieces.emplace_back();  // the line crosses the map's side
        pieces.back().push_back(dot);
        continue;
      }
      std::vector<Dot> join = line_dots(pieces.back().back(), dot);
      // The first dot of join is left out, and the rest carry the piece on to dot.
      pieces.back().insert(pieces.back().end(), join.begin() + 1, join.end());
    }
  }
  return pieces;
}

namespace {

/// A blank map of width cells with the coastlines drawn, made once a width.
Canvas coast_canvas(int width) {
  // The mutex guards the cache for each width, and each caller gets its own copy to draw on.
  static std::mutex made;
  static std::map<int, Canvas> canvases;
  std::lock_guard<std::mutex> hold(made);
  auto found = canvases.find(width);
  if (found == canvases.end()) {
    Canvas canvas = make_canvas(width, width / 4);
    draw_pieces(&canvas, coastlines(width), 1);
    found = canvases.emplace(width, canvas).first;
  }
  return found->second;
}

}  // namespace

std::vector<std::string> world_map(const Satellite& satellite, Geodetic station, double start,
                                   double seconds, int width, bool ascii) {
  // A copy of the cached map, so the track and marks drawn below never reach the cache.
  Canvas canvas = coast_canvas(width);
  draw_pieces(&canvas, ground_track(satellite, start, seconds, width), 1);
  Position now;
  const char* order = "*+";
  draw_mark(&canvas, map_dot(station.lat, station.lon, width), '+', order);
  // When locate fails, the map shows only the ground track and the station.
  if (locate(satellite, station, start, &now) == SGP4_OK) {
    // Every second dot, so the footprint's edge is drawn dotted.
    draw_pieces(&canvas, footprint_edge(now.point.lat, now.point.lon, now.point.alt, width), 2);
    draw_mark(&canvas, map_dot(now.point.lat, now.point.lon, width), '*', order);
  }
  std::vector<std::string> lines;
  for (int row = 0; row < canvas.rows; ++row)
    lines.push_back(canvas_row(canvas, row, ascii) + "\n");
  return lines;
}
