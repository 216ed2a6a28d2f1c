// The satellite over the Earth on an equirectangular world map: the
// coastlines, its ground track, the edge of the region that sees it, the
// station and the sub-satellite point.
#ifndef ZENOTAR_SIM_ANSWERS_WORLD_MAP_H_
#define ZENOTAR_SIM_ANSWERS_WORLD_MAP_H_

#include <string>
#include <vector>

#include "sim/answers/canvas.h"
#include "sim/orbit/satellite.h"
#include "sim/orbit/frames.h"

/// The dot of latitude lat and longitude lon (degrees) on a map width cells
/// wide (W = 2 width by H = width dots): x = floor((lon + 180) W / 360),
/// y = floor((90 - lat) H / 180), 180 degrees west at the left edge and
/// the south pole on the last row.
Dot map_dot(double lat, double lon, int width);

/// The ground track (geodetic, WGS-84) from start for seconds, in pieces
/// split where it crosses the map's side, each dot touching the next.
std::vector<std::vector<Dot>> ground_track(const Satellite& satellite, double start, double seconds,
                                           int width);

/// The edge of the region from which a satellite at alt_km over the point
/// (lat, lon) stands at 0 degrees or more (a spherical Earth of 6,371 km),
/// in pieces split at the map's side.
std::vector<std::vector<Dot>> footprint_edge(double lat, double lon, double alt_km, int width);

/// The coastlines, in pieces.
std::vector<std::vector<Dot>> coastlines(int width);

/// The width / 4 lines of the map, each with its newline: + at station, *
/// at the sub-satellite point at start; the ground track for seconds from
/// start, the footprint at start dotted.
std::vector<std::string> world_map(const Satellite& satellite, Geodetic station, double start,
                                   double seconds, int width, bool ascii);

#endif  // ZENOTAR_SIM_ANSWERS_WORLD_MAP_H_
