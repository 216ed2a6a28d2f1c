// The makers of the answers that are pictures: a pass on the sky, the
// satellite on a world map.
#ifndef ZENOTAR_SIM_ANSWERS_PICTURE_MAKERS_H_
#define ZENOTAR_SIM_ANSWERS_PICTURE_MAKERS_H_

#include <string>

#include "sim/answers/job.h"

/// ZENOTAR SKY: the first pass line PASSES gives, then the pass drawn.
bool sky_answer(const World& world, Job* job, std::string* line);

/// ZENOTAR MAP: the position line GET_SAT_POS gives, then the map.
bool map_answer(const World& world, Job* job, std::string* line);

#endif  // ZENOTAR_SIM_ANSWERS_PICTURE_MAKERS_H_
