// The near-Earth propagation of sgp4.cc, written once over a lane type L
// (its vector, its mask and SLEEF's functions for them) and included by each
// instruction set's file inside an unnamed namespace. Every step is the
// scalar one, in the same order, lane by lane: only sin, cos, atan2 and pow
// are SLEEF's (within 1 ulp) instead of the C library's, a^1.5 is a sqrt(a),
// and the reduction to a turn is fused (exact, as fmod is). SLEEF's faster
// 3.5-ulp functions were tried: they move decaying orbits by more than 1 um.
#ifndef ZENOTAR_SIM_ORBIT_SGP4_LANES_KERNEL_H_
#define ZENOTAR_SIM_ORBIT_SGP4_LANES_KERNEL_H_

#include <string.h>

#include "sim/orbit/sgp4_lanes.h"

namespace {

constexpr double K_PI = 3.14159265358979323846;
constexpr double K_TWO_PI = 2 * K_PI;
constexpr double K_X2O3 = 2.0 / 3.0;
constexpr double K_RE = 6378.135;
constexpr double K_J2 = 0.001082616;
constexpr double K_J3OJ2 = -0.00000253881 / K_J2;

template <class L>
typename L::V load(const LaneBlock& b, int field, size_t j) {
  typename L::V v;
  memcpy(&v, b.fields + static_cast<size_t>(field) * b.stride + j, sizeof v);
  return v;
}

template <class L>
void store(double* to, typename L::V v) {
  memcpy(to, &v, sizeof v);
}

template <class L>
bool any(typename L::M m) {
  for (int i = 0; i < L::W; ++i)
    if (m[i] != 0)
      return true;
  return false;
}

template <class L>
typename L::V vabs(typename L::V x) {
  return x < 0 ? -x : x;
}

/// fmod(x, 2 pi): x less the whole turns, with one rounding of an exact
/// difference (fused), so exactly the C library's where the quotient's
/// rounding leaves the turns right; else a turn is put back.
template <class L>
typename L::V fmod_turn(typename L::V x) {
  using V = typename L::V;
  const V turn = V{} + K_TWO_PI;
  V r = L::fma(-L::trunc(x / turn), turn, x);
  r = ((r < 0) & (x > 0)) ? r + turn : r;
  r = ((r > 0) & (x < 0)) ? r - turn : r;
  return r;
}

/// Lanes j to j + L::W: the steps of sgp4_propagate for near-Earth sets.
template <class L>
void propagate_block(const LaneBlock& b, size_t j) {
  using V = typename L::V;
  using M = typename L::M;
  const V zero = V{} + 0;
  V t;
  memcpy(&t, b.minutes + j, sizeof t);
  M error = M{} + 0;
  // The mean elements with drag and secular gravity.
  V xmdf = load<L>(b, L_MEAN_ANOMALY, j) + load<L>(b, L_MDOT, j) * t;
  V argpdf = load<L>(b, L_PERIGEE, j) + load<L>(b, L_ARGPDOT, j) * t;
  V nodedf = load<L>(b, L_NODE, j) + load<L>(b, L_NODEDOT, j) * t;
  V t2 = t * t;
  V cc1 = load<L>(b, L_CC1, j), bstar = load<L>(b, L_BSTAR, j), no = load<L>(b, L_NO, j);
  V tempa = 1 - cc1 * t, tempe = bstar * load<L>(b, L_CC4, j) * t;
  V templ = load<L>(b, L_T2COF, j) * t2;
  V nodem = nodedf + load<L>(b, L_NODECF, j) * t2;
  V delomg = load<L>(b, L_OMGCOF, j) * t;
  V delmtemp = 1 + load<L>(b, L_ETA, j) * L::cos(xmdf);
  V delm = load<L>(b, L_XMCOF, j) * (delmtemp * delmtemp * delmtemp - load<L>(b, L_DELMO, j));
  V full_mm = xmdf + delomg + delm;
  V t3 = t2 * t, t4 = t3 * t;
  V full_tempa = tempa - load<L>(b, L_D2, j) * t2 - load<L>(b, L_D3, j) * t3 -
                 load<L>(b, L_D4, j) * t4;
  V full_tempe = tempe + bstar * load<L>(b, L_CC5, j) * (L::sin(full_mm) - load<L>(b, L_SINMAO, j));
  V full_templ = templ + load<L>(b, L_T3COF, j) * t3 +
                 t4 * (load<L>(b, L_T4COF, j) + t * load<L>(b, L_T5COF, j));
  M simple = load<L>(b, L_SIMPLE, j) != 0;
  V mm0 = simple ? xmdf : full_mm;
  V argpm = simple ? argpdf : argpdf - (delomg + delm);
  tempa = simple ? tempa : full_tempa;
  tempe = simple ? tempe : full_tempe;
  templ = simple ? templ : full_templ;
  V nm = no;
  error = ((nm <= 0) & (error == 0)) ? M{} + 2 : error;
  V am = L::pow(b.xke / nm, zero + K_X2O3) * tempa * tempa;
  nm = b.xke / (am * L::sqrt(am));  // am^1.5
  V em = load<L>(b, L_ECCENTRICITY, j) - tempe;
  error = (((em >= 1) | (em < -0.001)) & (error == 0)) ? M{} + 1 : error;
  em = em < 1e-6 ? zero + 1e-6 : em;
  V mm = mm0 + no * templ;
  V xlm = mm + argpm + nodem;
  nodem = fmod_turn<L>(nodem);
  argpm = fmod_turn<L>(argpm);
  xlm = fmod_turn<L>(xlm);
  mm = fmod_turn<L>(xlm - argpm - nodem);
  V inclm = load<L>(b, L_INCLINATION, j);
  // Long-period periodics, then Kepler's equation, each lane until it converges.
  V sin_argp, cos_argp;
  L::sincos(argpm, &sin_argp, &cos_argp);
  V axnl = em * cos_argp;
  V temp = 1 / (am * (1 - em * em));
  V aynl = em * sin_argp + temp * load<L>(b, L_AYCOF, j);
  V xl = mm + argpm + nodem + temp * load<L>(b, L_XLCOF, j) * axnl;
  V u = fmod_turn<L>(xl - nodem);
  V eo1 = u, sineo1 = zero, coseo1 = zero;
  M active = error == 0;
  for (int k = 1; k <= 10 && any<L>(active); ++k) {
    V s, c;
    L::sincos(eo1, &s, &c);
    sineo1 = active ? s : sineo1;
    coseo1 = active ? c : coseo1;
    V tem5 = 1 - c * axnl - s * aynl;
    tem5 = (u - aynl * c + axnl * s - eo1) / tem5;
    tem5 = vabs<L>(tem5) >= 0.95 ? (tem5 > 0 ? zero + 0.95 : zero - 0.95) : tem5;
    eo1 = active ? eo1 + tem5 : eo1;
    active = active & (vabs<L>(tem5) >= 1e-12);
  }
  // Short-period preliminaries.
  V ecose = axnl * coseo1 + aynl * sineo1, esine = axnl * sineo1 - aynl * coseo1;
  V el2 = axnl * axnl + aynl * aynl;
  V pl = am * (1 - el2);
  error = ((pl < 0) & (error == 0)) ? M{} + 4 : error;
  V rl = am * (1 - ecose);
  V rdotl = L::sqrt(am) * esine / rl, rvdotl = L::sqrt(pl) / rl;
  V betal = L::sqrt(1 - el2);
  temp = esine / (1 + betal);
  V sinu = am / rl * (sineo1 - aynl - axnl * temp);
  V cosu = am / rl * (coseo1 - axnl + aynl * temp);
  V su = L::atan2(sinu, cosu);
  V sin2u = (cosu + cosu) * sinu, cos2u = 1 - 2 * sinu * sinu;
  temp = 1 / pl;
  V temp1 = 0.5 * K_J2 * temp, temp2 = temp1 * temp;
  // Short-period periodics.
  V cosip = load<L>(b, L_COS_I, j), sinip = load<L>(b, L_SIN_I, j);
  V con41 = load<L>(b, L_CON41, j), x1mth2 = load<L>(b, L_X1MTH2, j);
  V mrt = rl * (1 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
  su -= 0.25 * temp2 * load<L>(b, L_X7THM1, j) * sin2u;
  V xnode = nodem + 1.5 * temp2 * cosip * sin2u;
  V xinc = inclm + 1.5 * temp2 * cosip * sinip * cos2u;
  V mvt = rdotl - nm * temp1 * x1mth2 * sin2u / b.xke;
  V rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / b.xke;
  error = ((mrt < 1) & (error == 0)) ? M{} + 6 : error;
  // Orientation.
  V sinsu, cossu, snod, cnod, sini, cosi;
  L::sincos(su, &sinsu, &cossu);
  L::sincos(xnode, &snod, &cnod);
  L::sincos(xinc, &sini, &cosi);
  V xmx = -snod * cosi, xmy = cnod * cosi;
  V ux = xmx * sinsu + cnod * cossu, uy = xmy * sinsu + snod * cossu, uz = sini * sinsu;
  V vx = xmx * cossu - cnod * sinsu, vy = xmy * cossu - snod * sinsu, vz = sini * cossu;
  const double km_per_second = K_RE * b.xke / 60;
  store<L>(b.out + 0 * b.out_stride + j, mrt * ux * K_RE);
  store<L>(b.out + 1 * b.out_stride + j, mrt * uy * K_RE);
  store<L>(b.out + 2 * b.out_stride + j, mrt * uz * K_RE);
  store<L>(b.out + 3 * b.out_stride + j, (mvt * ux + rvdot * vx) * km_per_second);
  store<L>(b.out + 4 * b.out_stride + j, (mvt * uy + rvdot * vy) * km_per_second);
  store<L>(b.out + 5 * b.out_stride + j, (mvt * uz + rvdot * vz) * km_per_second);
  for (int i = 0; i < L::W; ++i)
    b.errors[j + static_cast<size_t>(i)] = static_cast<int>(error[i]);
}

template <class L>
void propagate_range(const LaneBlock& b, size_t begin, size_t end) {
  for (size_t j = begin; j < end; j += L::W)
    propagate_block<L>(b, j);
}

}  // namespace

#endif  // ZENOTAR_SIM_ORBIT_SGP4_LANES_KERNEL_H_
