// A curve drawn on a grid of dots without gaps: sampled where it moves, so
// that each dot of the curve lies where the curve is, and touches the next.
#ifndef ZENOTAR_SIM_ANSWERS_TRACE_H_
#define ZENOTAR_SIM_ANSWERS_TRACE_H_

#include <functional>
#include <vector>

#include "sim/answers/canvas.h"

/// Where the curve is at parameter t, as a dot; false where it has none.
using DotAt = std::function<bool(double t, Dot* dot)>;

/// The curve from t0 to t1 as pieces of dots, each dot touching the next
/// (diagonals included). Where wrap is not zero the grid is wrap dots wide
/// and joined at its sides: a step across the side starts a new piece
/// instead of a line across the grid. A piece also ends where the curve has
/// no dot.
std::vector<std::vector<Dot>> trace(double t0, double t1, const DotAt& dot_at, int wrap);

#endif  // ZENOTAR_SIM_ANSWERS_TRACE_H_
