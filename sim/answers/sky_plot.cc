// The sky plot. Circles are traced like paths, so that they have no gap; the
// rings keep every third of their dots.

#include "sim/answers/sky_plot.h"

#include <math.h>

#include "sim/answers/trace.h"
#include "sim/orbit/constants.h"
#include "sim/orbit/observe.h"

namespace {

constexpr double ZENITH_X = 41, ZENITH_Y = 42, HORIZON_R = 40;

/// The dots of the circle of elevation el, all the way round, each once.
std::vector<Dot> circle(double el) {
  std::vector<Dot> dots;
  auto at = [el](double az, Dot* dot) {
    *dot = sky_dot(az, el);
    return true;
  };
  for (const std::vector<Dot>& piece : trace(0, 360, at, 0))
    dots.insert(dots.end(), piece.begin(), piece.end());
  if (dots.size() > 1 && dots.front().x == dots.back().x && dots.front().y == dots.back().y)
    dots.pop_back();  // round to where it began
  return dots;
}

/// A row of the picture: a letter (or a blank) each side of the cells.
std::string row_line(const Canvas& canvas, int row, bool ascii) {
  const char* side = row == SKY_ROWS / 2 ? "WE" : "  ";
  std::string line(1, side[0]);  // appended piece by piece: GCC 12 misreads char + string&&
  line += canvas_row(canvas, row, ascii);
  line += side[1];
  line += '\n';
  return line;
}

}  // namespace

Dot sky_dot(double az, double el) {
  double r = HORIZON_R * (90 - fmin(fmax(el, 0.0), 90.0)) / 90;
  return {static_cast<int>(lround(ZENITH_X + r * sin(az * DEG))),
          static_cast<int>(lround(ZENITH_Y - r * cos(az * DEG)))};
}

std::vector<Dot> sky_path(const Satellite& satellite, Geodetic station, double first, double last) {
  auto at = [&](double t, Dot* dot) {
    Position p;
    if (locate(satellite, station, t, &p) != SGP4_OK)
      return false;
    *dot = sky_dot(p.look.az, p.look.el);
    return true;
  };
  std::vector<Dot> path;
  for (const std::vector<Dot>& piece : trace(first, last, at, 0))
    path.insert(path.end(), piece.begin(), piece.end());
  return path;
}

std::vector<std::string> sky_plot(const Satellite& satellite, Geodetic station, const Pass& pass,
                                  double now, bool ascii) {
  Canvas canvas = make_canvas(SKY_COLUMNS, SKY_ROWS);
  draw_dots(&canvas, circle(0));
  draw_dots(&canvas, every_nth(circle(30), 3));
  draw_dots(&canvas, every_nth(circle(60), 3));
  std::vector<Dot> path = sky_path(satellite, station, pass.rise, pass.set);
  draw_dots(&canvas, path);
  const char* order = "*LA";
  if (!path.empty()) {
    draw_mark(&canvas, path.front(), 'A', order);
    draw_mark(&canvas, path.back(), 'L', order);
  }
  Position p;
  if (locate(satellite, station, now, &p) == SGP4_OK && p.look.el >= 0)
    draw_mark(&canvas, sky_dot(p.look.az, p.look.el), '*', order);
  std::vector<std::string> lines = {std::string(SKY_COLUMNS / 2 + 1, ' ') + "N\n"};
  for (int row = 0; row < SKY_ROWS; ++row)
    lines.push_back(row_line(canvas, row, ascii));
  lines.push_back(std::string(SKY_COLUMNS / 2 + 1, ' ') + "S\n");
  return lines;
}
