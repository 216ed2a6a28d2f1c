// The batch propagator beside the scalar one, on every path this processor
// has (AVX-512, AVX2, and the scalar fallback, forced): the same states
// within 1 um and 1 um/s and the same errors, for every set of the
// verification file at its times and for 30,000 sets at many times; and one
// set at many times.

#include "sim/orbit/sgp4_batch.h"

#include <math.h>
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/elements.h"
#include "tests/reference.h"
#include "tests/synthetic_catalogue.h"

namespace {

constexpr double UM = 1e-9;  // km

/// Every set of SGP4-VER.TLE, as SGP4 takes it (some are there to fail).
std::vector<Satellite> verification_sets() {
  std::vector<Satellite> sets;
  std::istringstream tle(read_text_file(reference_data_dir() + "/SGP4-VER.TLE"));
  std::string line, one;
  while (std::getline(tle, line)) {
    if (line.rfind("1 ", 0) == 0) {
      one = line.substr(0, 69);
      continue;
    }
    ElementValues values;
    std::string reason;
    if (line.rfind("2 ", 0) != 0 || !tle_values(one, line.substr(0, 69), &values, &reason))
      continue;
    Satellite s;
    s.catalog = static_cast<int>(values.catalog);
    s.epoch_day = values.epoch_day;
    s.epoch_second = values.epoch_second;
    s.epoch = static_cast<double>(values.epoch_day) * 86400 + values.epoch_second;
    s.init_error = sgp4_init(mean_elements(values), &s.model);
    sets.push_back(std::move(s));
  }
  return sets;
}

/// What a comparison saw.
struct Tally {
  size_t states = 0, errors = 0, lanes = 0;
  size_t exact = 0;  ///< states the batch says are the scalar path's own
  double worst_r = 0, worst_v = 0;  ///< within 100,000 km
};

/// Propagates every satellite to time both ways and holds them side by side.
void compare_at(const std::vector<Satellite>& satellites, const Sgp4Batch& batch, double time,
                Tally* tally) {
  BatchStates states;
  batch_states(satellites, batch, time, 0, batch.slots, &states);
  for (size_t slot = 0; slot < batch.slots; ++slot) {
    int i = batch.satellite[slot];
    if (i < 0)
      continue;
    const Satellite& s = satellites[static_cast<size_t>(i)];
    StateVector scalar;
    Sgp4Error error = satellite_state(s, time, &scalar);
    ASSERT_EQ(states.error[slot], error) << "set " << s.catalog << " at " << time;
    tally->lanes += slot < batch.lanes;
    if (error != SGP4_OK) {
      ++tally->errors;
      continue;
    }
    ++tally->states;
    // 1 um within 100,000 km; a state beyond, which drag far from epoch can
    // give, is held to 1e-14 of its size, a few units of the last place.
    for (size_t c = 0; c < 3; ++c) {
      double dr = fabs(states.out[c * batch.slots + slot] - scalar.r[c]);
      double dv = fabs(states.out[(c + 3) * batch.slots + slot] - scalar.v[c]);
      if (fabs(scalar.r[c]) < 1e5) {
        tally->worst_r = fmax(tally->worst_r, dr);
        tally->worst_v = fmax(tally->worst_v, dv);
      }
      ASSERT_LE(dr, fmax(UM, 1e-14 * fabs(scalar.r[c]))) << "set " << s.catalog << " at " << time << " axis " << c;
      ASSERT_LE(dv, fmax(UM, 1e-14 * fabs(scalar.v[c]))) << "set " << s.catalog << " at " << time << " axis " << c;
    }
    if (!batch_slot_exact(batch, slot))
      continue;
    // A slot propagated one at a time is the scalar state itself, bit for bit.
    ++tally->exact;
    StateVector kept = batch_slot_state(batch, states, slot);
    for (size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(kept.r[c], scalar.r[c]) << "set " << s.catalog << " at " << time << " axis " << c;
      ASSERT_EQ(kept.v[c], scalar.v[c]) << "set " << s.catalog << " at " << time << " axis " << c;
    }
  }
}

class EveryPath : public testing::TestWithParam<BatchPath> {
 protected:
  void SetUp() override { taken_ = batch_force_path(GetParam()); }
  void TearDown() override { batch_force_path(BATCH_AVX512); }
  BatchPath taken_ = BATCH_SCALAR;
};

TEST_P(EveryPath, VerificationSetsAgreeWithTheScalarPath) {
  std::vector<Satellite> sets = verification_sets();
  ASSERT_GT(sets.size(), 30u);
  // Each set by itself (its padding lanes repeat it) from a day before its
  // epoch to three days after, where some of them fail.
  Tally tally;
  for (const Satellite& s : sets) {
    std::vector<Satellite> one = {s};
    Sgp4Batch batch;
    batch_prepare(one, &batch);
    for (double minutes = -1440; minutes <= 4320 && !HasFatalFailure(); minutes += 10)
      compare_at(one, batch, s.epoch + minutes * 60, &tally);
  }
  EXPECT_GT(tally.states, 10000u);
  EXPECT_GT(tally.errors, 0u);  // the failing sets failed here too
  printf("worst differences: %.3g km, %.3g km/s\n", tally.worst_r, tally.worst_v);
}

TEST_P(EveryPath, ThirtyThousandSetsAgreeAtManyTimes) {
  std::vector<Satellite> satellites = spread_catalogue(30000);
  Sgp4Batch batch;
  batch_prepare(satellites, &batch);
  Tally tally;
  // The newest epoch is 30 days after the oldest: from a day before it to three years after.
  const double newest = 19753 * 86400.0;
  for (double days : {-1.0, -0.7, 0.0, 0.31, 1.0, 17.5, 200.0, 1100.0}) {
    compare_at(satellites, batch, newest + days * 86400, &tally);
    if (HasFatalFailure())
      return;
  }
  EXPECT_GT(tally.errors, 1000u);  // decayed and out-of-range sets among them
  EXPECT_GT(tally.exact, 0u);      // deep-space sets, or every set on the scalar path
  printf("worst differences: %.3g km, %.3g km/s\n", tally.worst_r, tally.worst_v);
  if (taken_ != BATCH_SCALAR) {
    EXPECT_GT(tally.lanes, 8 * 25000u);
  }  // most near-Earth sets went through the lanes
}

TEST_P(EveryPath, OneSetAtManyTimesAgreesWithTheScalarPath) {
  // The verification sets (some fail on the way) and a piece of the public
  // mix, each at 203 times, the last block of lanes filled only in part.
  std::vector<Satellite> sets = verification_sets();
  std::vector<Satellite> mix = public_mix_catalogue(200);
  sets.insert(sets.end(), mix.begin(), mix.end());
  size_t laned = 0, compared = 0, errors = 0;
  for (const Satellite& s : sets) {
    std::vector<double> times;
    for (int k = 0; k < 203; ++k)
      times.push_back(s.epoch + (k - 50) * 1234.5);
    std::vector<StateVector> states(times.size());
    std::vector<Sgp4Error> got(times.size());
    if (!batch_times(s, times.data(), times.size(), states.data(), got.data())) {
      EXPECT_TRUE(taken_ == BATCH_SCALAR || s.model.deep || s.init_error != SGP4_OK) << s.catalog;
      continue;
    }
    ++laned;
    for (size_t k = 0; k < times.size(); ++k) {
      StateVector scalar;
      ASSERT_EQ(got[k], satellite_state(s, times[k], &scalar)) << s.catalog << " at " << times[k];
      if (got[k] != SGP4_OK) {
        ++errors;
        continue;
      }
      ++compared;
      for (size_t c = 0; c < 3; ++c) {
        ASSERT_LE(fabs(states[k].r[c] - scalar.r[c]), fmax(UM, 1e-14 * fabs(scalar.r[c]))) << s.catalog;
        ASSERT_LE(fabs(states[k].v[c] - scalar.v[c]), fmax(UM, 1e-14 * fabs(scalar.v[c]))) << s.catalog;
      }
    }
  }
  if (taken_ != BATCH_SCALAR) {
    EXPECT_GT(laned, 150u);
    EXPECT_GT(compared, 30000u);
    EXPECT_GT(errors, 0u);  // the failing verification sets failed in lanes too
  } else {
    EXPECT_EQ(laned, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Batch, EveryPath, testing::Values(BATCH_AVX512, BATCH_AVX2, BATCH_SCALAR),
                         [](const testing::TestParamInfo<BatchPath>& info) {
                           return info.param == BATCH_AVX512 ? std::string("Avx512")
                                  : info.param == BATCH_AVX2 ? std::string("Avx2")
                                                             : std::string("Scalar");
                         });

TEST(Batch, LaysOutEachSatelliteOnceWithDeepSpaceSetsAfterTheLanes) {
  std::vector<Satellite> satellites = public_mix_catalogue(1000);
  Sgp4Batch batch;
  batch_prepare(satellites, &batch);
  EXPECT_EQ(batch.lanes % 8, 0u);
  EXPECT_EQ(batch.slots % 8, 0u);
  std::vector<int> seen(satellites.size(), 0);
  for (size_t slot = 0; slot < batch.slots; ++slot) {
    int i = batch.satellite[slot];
    if (i < 0)
      continue;
    ++seen[static_cast<size_t>(i)];
    EXPECT_EQ(satellites[static_cast<size_t>(i)].model.deep, slot >= batch.lanes) << i;
  }
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], 1) << i;
  EXPECT_GT(batch.slots - batch.lanes, 16u);  // the mix has deep-space sets
}

TEST(Batch, ALayoutMatchesOnlyTheCatalogueItWasMadeFrom) {
  std::vector<Satellite> satellites = public_mix_catalogue(100);
  Sgp4Batch batch;
  batch_prepare(satellites, &batch);
  EXPECT_TRUE(batch_matches(satellites, batch));
  std::vector<Satellite> newer = satellites;
  newer[40].epoch_second += 1;
  EXPECT_FALSE(batch_matches(newer, batch));
  newer = satellites;
  newer.pop_back();
  EXPECT_FALSE(batch_matches(newer, batch));
  EXPECT_FALSE(batch_matches(public_mix_catalogue(100), Sgp4Batch()));
}

TEST(Batch, PiecesGiveWhatTheWholeGives) {
  std::vector<Satellite> satellites = public_mix_catalogue(500);
  Sgp4Batch batch;
  batch_prepare(satellites, &batch);
  double time = satellites[0].epoch + 3600;
  BatchStates whole, pieces;
  batch_states(satellites, batch, time, 0, batch.slots, &whole);
  for (size_t begin = 0; begin < batch.slots; begin += 64)
    batch_states(satellites, batch, time, begin, begin + 64, &pieces);
  EXPECT_EQ(whole.error, pieces.error);
  EXPECT_EQ(whole.out, pieces.out);
}

}  // namespace
