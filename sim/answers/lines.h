// Every line the simulator answers with, made from values: the one place
// where the answer language's fields, units and errors are written.
#ifndef ZENOTAR_SIM_ANSWERS_LINES_H_
#define ZENOTAR_SIM_ANSWERS_LINES_H_

#include <string>
#include <vector>

#include "sim/orbit/observe.h"
#include "sim/orbit/passes.h"

/// "ERROR why": a single answer, or with its newline a stream's line.
std::string error_line(const std::string& why, bool streamed);

/// The line that ends an answer where SGP4 gives no position at time:
/// "ERROR <catalogue number>: <reason> at <time>".
std::string propagation_error_line(int catalog, Sgp4Error error, double time);

/// The line that ends a live track whose satellite a reload took away.
std::string gone_error_line(int catalog);

/// The datagram that ends a streamed answer.
std::string end_mark();

/// The line that begins an answer computed far from the elements' epoch:
/// "WARNING <catalogue number>: elements are N days from <time>; ...".
std::string stale_warning(int catalog, double epoch, double time);

/// The server's name and version.
std::string version_text();

/// The ground station: latitude and longitude in degrees, altitude in km.
std::string station_line(Geodetic station);

/// One position line: time, satellite, sub-satellite point, look angles,
/// range rate and sunlight.
std::string position_line(const Position& p, int catalog);

/// One state line: time, satellite, TEME position (km) and velocity (km/s).
std::string state_line(double time, int catalog, const StateVector& state);

/// One catalogue line: number, age of the elements at time in days, their
/// epoch, what SGP4 says of it then, and its name.
std::string list_line(const Satellite& satellite, double time, Sgp4Error state);

/// One pass line: its times, azimuths, duration and visible seconds.
std::string pass_line(int catalog, const Pass& pass);

/// The line that says there is no pass in hours (reaching min_el where above 0).
std::string no_passes_line(long hours, double min_el);

/// What follows a pass search's lines: its ERROR line where it stopped
/// early, or the line that says there is no pass in hours where none was
/// listed.
std::vector<std::string> pass_tail_lines(int catalog, const PassSearch& search, long hours,
                                         double min_el, bool listed);

/// The lines of a pass search, in order, with its ERROR line last where it
/// stopped early; the line that says so where there is no pass in hours.
std::vector<std::string> pass_lines(int catalog, const PassSearch& search, long hours,
                                    double min_el);

/// One Doppler line at time for a range rate (km/s) and a frequency (MHz).
std::string doppler_line(double time, int catalog, double rate, double mhz);

/// One line of the Sun or the Moon (body) seen from the station.
std::string body_line(double time, const char* body, const LookAngles& look);

/// The line that says no satellite is at or above min_el at time.
std::string none_above_line(double min_el, double time);

#endif  // ZENOTAR_SIM_ANSWERS_LINES_H_
