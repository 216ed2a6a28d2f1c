// A pass drawn on a polar plot of the sky over the station: the horizon as a
// circle, the 30 and 60 degree rings dotted, the zenith at the middle, north
// up and east right, as on a compass card seen from above.
#ifndef ZENOTAR_SIM_ANSWERS_SKY_PLOT_H_
#define ZENOTAR_SIM_ANSWERS_SKY_PLOT_H_

#include <string>
#include <vector>

#include "sim/answers/canvas.h"
#include "sim/orbit/passes.h"

/// The plot's size in cells: 41 x 21, 82 x 84 dots.
inline constexpr int SKY_COLUMNS = 41, SKY_ROWS = 21;

/// The dot of azimuth az (degrees clockwise from north) and elevation el
/// (0 to 90): r = 40 (90 - el) / 90 dots from the zenith (41, 42), at
/// x = 41 + r sin az, y = 42 - r cos az, each rounded to the nearest dot.
Dot sky_dot(double az, double el);

/// The satellite's path over the station from first to last (Unix seconds),
/// each dot touching the next.
std::vector<Dot> sky_path(const Satellite& satellite, Geodetic station, double first, double last);

/// The 23 lines of the plot of pass (from its first to its last time), each
/// with its newline: N, the 21 rows between W and E, S. A is where the pass
/// begins, L where it ends, * where the satellite is at now if it is up then.
std::vector<std::string> sky_plot(const Satellite& satellite, Geodetic station, const Pass& pass,
                                  double now, bool ascii);

#endif  // ZENOTAR_SIM_ANSWERS_SKY_PLOT_H_
