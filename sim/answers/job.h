// What an answer is made from: the world it describes and the request being
// answered, with how far its answer has got.
#ifndef ZENOTAR_SIM_ANSWERS_JOB_H_
#define ZENOTAR_SIM_ANSWERS_JOB_H_

#include <string>
#include <vector>

#include "sim/orbit/frames.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/satellite.h"
#include "sim/orbit/sgp4_batch.h"

/// What the simulator knows: its catalogue and its ground station.
struct World {
  std::vector<Satellite> satellites;
  Geodetic station;
  mutable Sgp4Batch batch;  ///< the satellites laid out for ABOVE and NEXT, made when first needed
};

/// A line made ahead, with what orders it among the others.
struct TimedLine {
  double key;
  std::string line;
  long order = 0;  ///< what orders lines of the same key: the satellite's place in the catalogue
};

/// One request being answered, and how far its answer has got.
struct Job {
  bool streamed = false;  ///< framed as a stream: the end mark comes last
  int command = -1;       ///< in the command table; -1: the answer is error
  std::string error;      ///< the one line of an error answer
  int satellite = -1;
  long count = 0;  ///< lines, or seconds of a track, or hours of passes
  long step = 0;   ///< seconds between two lines
  long next = 0;   ///< lines made so far
  double start = 0;    ///< simulated Unix time of the first line
  Geodetic station{};  ///< where the answer is seen from
  double min_el = 0;   ///< degrees: the lowest elevation of interest
  double mhz = 0;      ///< the frequency a Doppler answer is for
  bool ascii = false;  ///< a picture drawn with '.' instead of braille
  long width = 80;     ///< a map's width in cells
  size_t scanned = 0;  ///< satellites of the catalogue, or passes, looked at so far
  bool searched = false;  ///< the pass search has run, into search
  PassSearch search;      ///< the passes found, described one per call
  long listed = 0;        ///< pass lines made so far
  std::vector<char> screen;  ///< NEXT: what the screen says of each slot of the catalogue's batch
  std::vector<TimedLine> gathered;  ///< lines found so far, in no order yet
  std::vector<std::string> lines;  ///< lines made ahead, last first
  std::string warning;  ///< the line that comes first: the elements are stale
  bool track = false;  ///< a live track, which the server paces
  bool failed = false; ///< an ERROR line ended the answer early
  bool done = false;   ///< every datagram has been made
};

/// Makes the job's next line into *line; false when the answer has no more.
/// An ERROR line sets job->failed and is the last one. An empty line is a
/// piece of work done with nothing to send yet.
using LineMaker = bool (*)(const World& world, Job* job, std::string* line);

#endif  // ZENOTAR_SIM_ANSWERS_JOB_H_
