/*
 * Builds synthetic satellite catalogues in two ways. public_mix_lines formats two-line sets whose
 * orbit kind follows n modulo 100, then appends their checksums. public_mix_catalogue parses these
 * with parse_element_set and keeps only the sets that parse. spread_catalogue skips text
 * altogether: it fills mean elements from golden-ratio fractions, runs sgp4_init, and keeps every
 * set together with its init_error.
 */
#include "tests/synthetic_catalogue.h"

#include <math.h>
#include <stdio.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"

void public_mix_lines(int n, std::string* one, std::string* two) {
  struct Kind {
    double inclination, eccentricity, mean_motion;
  };
  static const Kind KINDS[] = {{51.6, 0.0007, 15.5}, {98.2, 0.0012, 14.3}, {53.0, 0.0002, 15.06},
                               {63.4, 0.72, 2.006},  {55.0, 0.005, 2.0056}, {0.05, 0.0003, 1.0027}};
  // n % 100 below 70 gives kind 0, 70 to 84 kind 1, 85 to 94 kind 2, and 95 to 99 kind 3 + n % 3;
  // for example, n = 97 gives kind 4.
  int kind = n % 100 < 70 ? 0 : n % 100 < 85 ? 1 : n % 100 < 95 ? 2 : 3 + n % 3;
  const Kind& k = KINDS[kind];
  char text[80];
  // The epoch's day fraction comes from n * 7919 modulo 1e8, so neighbouring sets get different
  // epochs.
  snprintf(text, sizeof text, "1 %05dU 24001A   24363.%08d  .00001000  00000-0  10000-3 0  999", n,
           (n * 7919) % 100000000);
  *one = text;
  snprintf(text, sizeof text, "2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f    1", n, k.inclination,
           fmod(n * 3.7, 360.0), static_cast<int>(k.eccentricity * 1e7), fmod(n * 1.3, 360.0),
           fmod(n * 5.9, 360.0), k.mean_motion);
  *two = text;
  // Uses the same checksum rule as with_checksum, applied to both lines.
  for (std::string* line : {one, two}) {
    int sum = 0;
    for (char c : *line)
      sum += c == '-' ? 1 : (c >= '0' && c <= '9' ? c - '0' : 0);
    *line += static_cast<char>('0' + sum % 10);
  }
}

std::vector<Satellite> public_mix_catalogue(int count) {
  std::vector<Satellite> satellites;
  std::string one, two, reason;
  for (int n = 1; n <= count; ++n) {
    public_mix_lines(n, &one, &two);
    Satellite s;
    if (parse_element_set(one, two, &s, &reason)) {
      name_satellite(&s, "SAT " + std::to_string(n));
      satellites.push_back(std::move(s));
    }
  }
  return satellites;
}

std::vector<Satellite> spread_catalogue(int count) {
  std::vector<Satellite> satellites;
  for (int n = 0; n < count; ++n) {
    // Fractions of golden-ratio steps: every range covered, no two sets alike.
    auto spread = [n](double k) { return fmod((n + 1) * k * 0.6180339887498949, 1.0); };
    MeanElements e;
    Satellite s;
    s.catalog = n + 1;
    // Epoch days run from 19723 up to 29 days later.
    s.epoch_day = 19723 + static_cast<long>(30 * spread(1));
    s.epoch_second = floor(86400 * spread(2) * 1e3) / 1e3;
    s.epoch = static_cast<double>(s.epoch_day) * 86400 + s.epoch_second;
    e.epoch_jd = s.epoch / 86400 + 2440587.5;
    e.inclination = PI * spread(3);
    e.node = TWO_PI * spread(5);
    e.perigee = TWO_PI * spread(7);
    e.mean_anomaly = TWO_PI * spread(11);
    // Every tenth set gets 0.5 to 3.5 revolutions a day and eccentricity up to 0.9; the rest get
    // 11 to 16.4 a day and eccentricity below 0.02.
    double revs = n % 10 == 0 ? 0.5 + 3 * spread(13) : 11 + 5.4 * spread(13);
    // Revolutions a day become radians a minute; for example, 15 gives 15 × 2π / 1440 ≈ 0.0654.
    e.mean_motion = revs * TWO_PI / 1440;
    e.eccentricity = n % 10 == 0 ? 0.9 * spread(17) : 0.02 * spread(17) * spread(17);
    // Every seventh set has drag up to 0.01; the rest range from -2e-4 to 8e-4.
    e.bstar = n % 7 == 0 ? 0.01 * spread(19) : 1e-3 * (spread(19) - 0.2);
    // Sets that the model refuses still stay in the catalogue, with their error kept.
    s.init_error = sgp4_init(e, &s.model);
    name_satellite(&s, "SPREAD " + std::to_string(n + 1));
    satellites.push_back(std::move(s));
  }
  return satellites;
}
