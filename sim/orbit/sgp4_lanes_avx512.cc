// The near-Earth lanes with AVX-512: eight sets at once, with SLEEF's
// AVX-512 functions. Built with -mavx512f and called only where the
// processor has it.

#include <immintrin.h>
#include <sleef.h>

#include "sim/orbit/sgp4_lanes_kernel.h"

namespace {

/// Eight doubles in a 512-bit register, and SLEEF's functions of them.
struct Avx512 {
  static constexpr int W = 8;
  typedef double V __attribute__((vector_size(64)));
  typedef long long M __attribute__((vector_size(64)));
  static V sin(V x) { return (V)Sleef_sind8_u10avx512f((__m512d)x); }
  static V cos(V x) { return (V)Sleef_cosd8_u10avx512f((__m512d)x); }
  static void sincos(V x, V* s, V* c) {
    Sleef___m512d_2 r = Sleef_sincosd8_u10avx512f((__m512d)x);
    *s = (V)r.x;
    *c = (V)r.y;
  }
  static V atan2(V y, V x) { return (V)Sleef_atan2d8_u10avx512f((__m512d)y, (__m512d)x); }
  static V pow(V x, V y) { return (V)Sleef_powd8_u10avx512f((__m512d)x, (__m512d)y); }
  static V fma(V a, V b, V c) { return (V)_mm512_fmadd_pd((__m512d)a, (__m512d)b, (__m512d)c); }
  static V trunc(V x) { return (V)_mm512_maskz_roundscale_pd(0xFF, (__m512d)x, _MM_FROUND_TO_ZERO); }
  static V sqrt(V x) { return (V)_mm512_maskz_sqrt_pd(0xFF, (__m512d)x); }
};

}  // namespace

void propagate_lanes_avx512(const LaneBlock& block, size_t begin, size_t end) {
  propagate_range<Avx512>(block, begin, end);
}
