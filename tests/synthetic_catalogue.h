// Synthetic catalogues for tests and benchmarks: the public catalogue's orbit
// mix as two-line sets, and element sets spread over every orbit SGP4 takes.
#ifndef ZENOTAR_TESTS_SYNTHETIC_CATALOGUE_H_
#define ZENOTAR_TESTS_SYNTHETIC_CATALOGUE_H_

#include <string>
#include <vector>

#include "sim/orbit/satellite.h"

/// Line 1 and 2 of set n: an orbit of the public catalogue's mix, mostly
/// low, some sun-synchronous, a few Molniya, GPS-like and geostationary.
void public_mix_lines(int n, std::string* one, std::string* two);

/// Sets 1 to count of the public mix, read as the server reads them.
std::vector<Satellite> public_mix_catalogue(int count);

/// count sets of every inclination, eccentricity up to 0.9, periods from
/// 88 minutes to two days and drag up to 0.01, at epochs over 30 days
/// from 2024-01-01;
/// some decay or leave the model's range within years.
std::vector<Satellite> spread_catalogue(int count);

#endif  // ZENOTAR_TESTS_SYNTHETIC_CATALOGUE_H_
