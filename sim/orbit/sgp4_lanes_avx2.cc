// The near-Earth lanes with AVX2: four sets at once, with SLEEF's
// AVX2 functions. Built with -mavx2 -mfma and called only where the
// processor has both.

#include <immintrin.h>
#include <sleef.h>

#include "sim/orbit/sgp4_lanes_kernel.h"

namespace {

/// Four doubles in a 256-bit register, and SLEEF's functions of them.
struct Avx2 {
  static constexpr int W = 4;
  typedef double V __attribute__((vector_size(32)));
  typedef long long M __attribute__((vector_size(32)));
  static V sin(V x) { return (V)Sleef_sind4_u10avx2((__m256d)x); }
  static V cos(V x) { return (V)Sleef_cosd4_u10avx2((__m256d)x); }
  static void sincos(V x, V* s, V* c) {
    Sleef___m256d_2 r = Sleef_sincosd4_u10avx2((__m256d)x);
    *s = (V)r.x;
    *c = (V)r.y;
  }
  static V atan2(V y, V x) { return (V)Sleef_atan2d4_u10avx2((__m256d)y, (__m256d)x); }
  static V pow(V x, V y) { return (V)Sleef_powd4_u10avx2((__m256d)x, (__m256d)y); }
  static V fma(V a, V b, V c) { return (V)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c); }
  static V trunc(V x) { return (V)_mm256_round_pd((__m256d)x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
  static V sqrt(V x) { return (V)_mm256_sqrt_pd((__m256d)x); }
};

}  // namespace

void propagate_lanes_avx2(const LaneBlock& block, size_t begin, size_t end) {
  propagate_range<Avx2>(block, begin, end);
}
