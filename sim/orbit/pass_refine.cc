// Refining a bracketed crossing or extreme of a pass, sample by awaited
// sample.

#include "sim/orbit/pass_refine.h"

namespace pass_search {
namespace {

/// Moves an extreme found from the model's velocity onto the extreme of its
/// positions, by successive parabolas through three samples: SGP4's velocity
/// is not quite the rate of its position, and a long pass is flat at the top.
Task<Sample> polish(Search* s, Sample guess, double low, double high, double sign) {
  double h = 4;
  Sample a, b = guess, c;
  if (guess.t - h < low || guess.t + h > high)
    co_return guess;
  bool ok = co_await sample{s, guess.t - h, &a};
  if (ok)
    ok = co_await sample{s, guess.t + h, &c};
  if (!ok)
    co_return guess;
  for (int i = 0; i < 12; ++i) {
    double fa = sign * a.el, fb = sign * b.el, fc = sign * c.el;
    if (fa > fb || fc > fb) {  // the extreme lies beyond a or c: move that way
      bool left = fa > fb;
      Sample beyond;
      double t = left ? a.t - h : c.t + h;
      if (t < low || t > high)
        co_return left ? a : c;
      ok = co_await sample{s, t, &beyond};
      if (!ok)
        co_return left ? a : c;
      if (left) {
        c = b, b = a, a = beyond;
      } else {
        a = b, b = c, c = beyond;
      }
      continue;
    }
    double p = (b.t - a.t) * (fb - fc), q = (b.t - c.t) * (fb - fa);
    double denominator = p - q;
    if (denominator == 0)
      co_return b;
    double t = b.t - 0.5 * ((b.t - a.t) * p - (b.t - c.t) * q) / denominator;
    if (fabs(t - b.t) < PRECISION || !(t > a.t && t < c.t))
      co_return b;
    Sample v;
    ok = co_await sample{s, t, &v};
    if (!ok)
      co_return b;
    if (sign * v.el > fb)
      (t < b.t ? c : a) = b, b = v;
    else
      (t < b.t ? a : c) = v;
  }
  co_return b;
}

}  // namespace

Task<Sample> root(Search* s, Sample a, Sample b, double Sample::*value) {
  double va = a.*value, vb = b.*value;
  int side = 0;
  while (b.t - a.t > PRECISION) {
    double t = (a.t * vb - b.t * va) / (vb - va);
    if (!(t > a.t && t < b.t))
      t = (a.t + b.t) / 2;
    Sample m;
    bool ok = co_await sample{s, t, &m};
    if (!ok)
      co_return a;
    if ((m.*value > 0) == (va > 0)) {
      a = m, va = m.*value;
      vb = side == -1 ? vb / 2 : vb;
      side = -1;
    } else {
      b = m, vb = m.*value;
      va = side == 1 ? va / 2 : va;
      side = 1;
    }
  }
  Sample middle;
  bool ok = co_await sample{s, (a.t + b.t) / 2, &middle};
  co_return ok ? middle : a;
}

Task<Sample> turning_point(Search* s, Sample a, Sample b, double sign) {
  if (!(sign * a.rising > 0))
    co_return a;
  if (!(sign * b.rising < 0))
    co_return b;
  Sample turn = co_await root(s, a, b, &Sample::rising);
  co_return co_await polish(s, turn, a.t, b.t, sign);
}

}  // namespace pass_search
