// Tracing by halving: between two samples whose dots do not touch, the curve
// is sampled halfway, until they touch or the step is too short to matter;
// then a straight line of dots joins them.

#include "sim/answers/trace.h"

#include <stdlib.h>

namespace {

/// The least step of the parameter worth a sample.
constexpr double FINEST = 1.0 / 64;
/// Samples the curve is first cut into, so that a curve that comes back on
/// itself between its ends is seen.
constexpr int FIRST_SAMPLES = 64;

struct Sample {
  double t;
  Dot dot;
  bool has_dot;
};

/// Samples this close are joined by a straight line: one dot between them
/// lies within a dot of the curve, which bends little over three dots.
bool close_enough(Dot a, Dot b) {
  return abs(a.x - b.x) <= 2 && abs(a.y - b.y) <= 2;
}

struct Tracer {
  const DotAt& dot_at;
  int wrap;
  std::vector<std::vector<Dot>> pieces;
  bool open = false;  ///< the last piece takes more dots

  Sample sample(double t) {
    Sample s = {t, {0, 0}, false};
    s.has_dot = dot_at(t, &s.dot);
    return s;
  }

  /// Adds the dots from a (drawn) to b, halving where they are apart.
  void join(const Sample& a, const Sample& b) {
    bool across = wrap != 0 && abs(a.dot.x - b.dot.x) > wrap / 2;
    if (a.has_dot && b.has_dot && !across && close_enough(a.dot, b.dot)) {
      std::vector<Dot> line = line_dots(a.dot, b.dot);
      pieces.back().insert(pieces.back().end(), line.begin() + 1, line.end());
      return;
    }
    if (b.t - a.t > FINEST) {
      Sample middle = sample((a.t + b.t) / 2);
      join(a, middle);
      join(middle, b);
      return;
    }
    if (!b.has_dot) {
      open = false;
      return;
    }
    if (!a.has_dot || across || !open) {
      pieces.push_back({b.dot});
      open = true;
      return;
    }
    std::vector<Dot> line = line_dots(a.dot, b.dot);  // a step too short to halve
    pieces.back().insert(pieces.back().end(), line.begin() + 1, line.end());
  }
};

}  // namespace

std::vector<std::vector<Dot>> trace(double t0, double t1, const DotAt& dot_at, int wrap) {
  Tracer tracer = {dot_at, wrap, {}, false};
  Sample previous = tracer.sample(t0);
  if (previous.has_dot) {
    tracer.pieces.push_back({previous.dot});
    tracer.open = true;
  }
  for (int i = 1; i <= FIRST_SAMPLES; ++i) {
    double t = i == FIRST_SAMPLES ? t1 : t0 + (t1 - t0) * i / FIRST_SAMPLES;
    Sample next = tracer.sample(t);
    tracer.join(previous, next);
    previous = next;
  }
  return tracer.pieces;
}
