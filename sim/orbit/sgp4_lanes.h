// Near-Earth SGP4 in vector lanes: the fields of many models laid out one
// array each, and the propagation of a block of them to their own minutes.
// The kernel is compiled once per instruction set; its files include nothing
// with shared inline code, so no function built for one set can stand in for
// another at link time.
#ifndef ZENOTAR_SIM_ORBIT_SGP4_LANES_H_
#define ZENOTAR_SIM_ORBIT_SGP4_LANES_H_

#include <stddef.h>

/// The near-Earth model's fields, in the order of their arrays.
enum LaneField {
  L_MEAN_ANOMALY, L_PERIGEE, L_NODE, L_INCLINATION, L_SIN_I, L_COS_I, L_ECCENTRICITY,
  L_BSTAR, L_NO, L_MDOT, L_ARGPDOT, L_NODEDOT, L_NODECF, L_CC1, L_CC4, L_CC5, L_T2COF,
  L_T3COF, L_T4COF, L_T5COF, L_OMGCOF, L_ETA, L_XMCOF, L_DELMO, L_SINMAO, L_D2, L_D3, L_D4,
  L_AYCOF, L_XLCOF, L_CON41, L_X1MTH2, L_X7THM1, L_SIMPLE, LANE_FIELDS
};

/// The most lanes any kernel takes at once; blocks are padded to it.
inline constexpr size_t LANE_BLOCK = 8;

/// One block's input and output: field f of lane j is fields[f * stride + j];
/// position (km) and velocity (km/s) component c of lane j is out[c * out_stride + j].
struct LaneBlock {
  const double* fields;
  size_t stride, out_stride;
  const double* minutes;  ///< since each lane's epoch
  double* out;
  int* errors;  ///< Sgp4Error of each lane
  double xke;   ///< sqrt(GM), Earth radii^1.5 per minute
};

/// Propagates lanes [begin, end) of block (multiples of 8) with AVX-512.
void propagate_lanes_avx512(const LaneBlock& block, size_t begin, size_t end);

/// Propagates lanes [begin, end) of block (multiples of 8) with AVX2 and FMA.
void propagate_lanes_avx2(const LaneBlock& block, size_t begin, size_t end);

#endif  // ZENOTAR_SIM_ORBIT_SGP4_LANES_H_
