// The simulator's command language: one request in, the datagrams of its
// answer out, made a slice at a time so that no request holds the server.
#ifndef ZENOTAR_SIM_ANSWERS_COMMANDS_H_
#define ZENOTAR_SIM_ANSWERS_COMMANDS_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "sim/answers/job.h"

/// Reads one request datagram (text, zero byte optional) received at the
/// simulated Unix time now.
Job start_job(const World& world, const char* data, size_t size, double now);

/// Appends the next datagrams of the job's answer to out, at most
/// max_datagrams of them (the end mark included), none longer than UDP
/// allows; sets job->done after the last.
void continue_job(const World& world, Job* job, size_t max_datagrams,
                  std::vector<std::string>* out);

#endif  // ZENOTAR_SIM_ANSWERS_COMMANDS_H_
