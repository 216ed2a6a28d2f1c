// The batch's look angles: the Earth's rotation at one time is one sine and
// one cosine for every slot, so each slot is a few multiplications, a
// square root and a division, with no branch.

#include "sim/orbit/batch_look.h"

#include <math.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/time_scales.h"

void batch_elevation_sines(const Sgp4Batch& batch, const BatchStates& states, double time,
                           const StationFrame& station, size_t begin, size_t end,
                           double* sines) {
  double theta = gmst(time);
  double c = cos(theta), s = sin(theta);
  const double* x = states.out.data();
  const double* y = x + batch.slots;
  const double* z = y + batch.slots;
  const double a2 = WGS84_A * WGS84_A, b2 = WGS84_A * WGS84_A * (1 - WGS84_E2);
  for (size_t slot = begin; slot < end; ++slot) {
    double ex = c * x[slot] + s * y[slot], ey = -s * x[slot] + c * y[slot], ez = z[slot];
    double dx = ex - station.origin.x, dy = ey - station.origin.y, dz = ez - station.origin.z;
    double up = dx * station.up.x + dy * station.up.y + dz * station.up.z;
    double sine = up / sqrt(dx * dx + dy * dy + dz * dz);
    bool above_ground = (ex * ex + ey * ey) / a2 + ez * ez / b2 >= 1;
    sines[slot] = above_ground ? sine : -2;
  }
  for (size_t slot = begin; slot < end; ++slot)
    if (states.error[slot] != SGP4_OK)
      sines[slot] = -2;
}
