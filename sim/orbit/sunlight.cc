// Sunlight: the nearest point to the Earth's centre on the segment from the
// satellite to the Sun.

#include "sim/orbit/sunlight.h"

#include <math.h>

#include "sim/orbit/constants.h"

double shadow_margin(Vec3 s, Vec3 sun) {
  Vec3 u = {sun.x - s.x, sun.y - s.y, sun.z - s.z};
  double along = -(s.x * u.x + s.y * u.y + s.z * u.z) / (u.x * u.x + u.y * u.y + u.z * u.z);
  along = fmin(fmax(along, 0), 1);
  Vec3 nearest = {s.x + along * u.x, s.y + along * u.y, s.z + along * u.z};
  return sqrt(nearest.x * nearest.x + nearest.y * nearest.y + nearest.z * nearest.z) - WGS84_A;
}

bool sunlit(Vec3 satellite, Vec3 sun) {
  return shadow_margin(satellite, sun) >= 0;
}
