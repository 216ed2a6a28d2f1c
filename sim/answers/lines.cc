// Answer lines. Values are rounded as they are shown, and a value that shows
// as zero shows without its minus sign.

#include "sim/answers/lines.h"

#include <math.h>
#include <stdio.h>

#include <charconv>

#include "protocol/protocol.h"
#include "sim/orbit/time_scales.h"

namespace {

/// Rounds away the minus sign of a value that prints as zero.
double tidy(double value, double unit) {
  // A value whose size is under half the shown unit would print as zero, perhaps with a minus
  // sign; returning exactly 0.0 drops the sign. For example, tidy(-0.004, 0.01) gives 0.0, shown
  // as "0.00" rather than "-0.00", while -0.006 is kept and shows as "-0.01".
  return fabs(value) < unit / 2 ? 0.0 : value;
}

/// A one-word name for what SGP4 says of a satellite, for ZENOTAR LIST.
const char* state_word(Sgp4Error error) {
  // Both eccentricity errors share one word; any value the cases do not name falls through to
  // "error".
  switch (error) {
    case SGP4_OK:
      return "ok";
    case SGP4_DECAYED:
      return "decayed";
    case SGP4_BAD_ECCENTRICITY:
    case SGP4_BAD_PERTURBED_ECCENTRICITY:
      return "bad_eccentricity";
    case SGP4_BAD_MEAN_MOTION:
      return "bad_mean_motion";
    case SGP4_NEGATIVE_SEMI_LATUS_RECTUM:
      return "bad_semi_latus_rectum";
  }
  return "error";
}

/// A pass's times are shown to the nearest second.
std::string event_time(double t) {
  // Rounds half up to the whole second before formatting, so 12.5 s past a minute shows as 13.
  return format_time(floor(t + 0.5));
}

/// Appends text and numbers to a buffer (cut at its end, never past it).
struct FieldWriter {
  // at moves forward as bytes are written and end is one past the buffer's last byte; the finished
  // line is the range from the buffer's start to at.
  char* at;
  char* end;
  void text(const char* t) {
    // Stops at the terminator or at end, whichever comes first, so a text too long for the buffer
    // is cut without error.
    while (*t != '\0' && at < end)
      *at++ = *t++;
  }
  void whole(long value) {
    at = std::to_chars(at, end, value).ptr;
  }
  /// key, then value with the given decimals, as %.Nf shows it.
  void fixed(const char* key, double value, int decimals) {
    text(key);
    std::to_chars_result r = std::to_chars(at, end, value, std::chars_format::fixed, decimals);
    // On failure at is left where it was, so the key is written but the number is left out rather
    // than written past end.
    at = r.ec == std::errc() ? r.ptr : at;
  }
};

/// An azimuth as shown: 359.96 shows as 0.0.
double shown_az(double az) {
  // At one decimal, 359.95 and above would round to 360.0; showing 0.0 keeps the azimuth below
  // 360.
  return az >= 359.95 ? 0.0 : az;
}

/// "24 hours", "1 hour".
std::string hours_text(long hours) {
  // Only exactly 1 is singular; 0 gives "0 hours".
  return std::to_string(hours) + (hours == 1 ? " hour" : " hours");
}

}  // namespace

std::string error_line(const std::string& why, bool streamed) {
  // A single answer is one datagram with no newline; a streamed line ends with "\n".
  return "ERROR " + why + (streamed ? "\n" : "");
}

std::string propagation_error_line(int catalog, Sgp4Error error, double time) {
  // Always framed as a stream's line, since it ends a streamed answer.
  return error_line(std::to_string(catalog) + ": " + sgp4_error_text(error) + " at " +
                        format_time(time), true);
}

std::string gone_error_line(int catalog) {
  return error_line(std::to_string(catalog) + ": no longer in the catalogue after a reload", true);
}

std::string end_mark() {
  return std::string(1, STREAM_END_MARK);
}

std::string stale_warning(int catalog, double epoch, double time) {
  // The distance from the epoch counts on either side of it, and whole days are truncated: 2.9
  // days shows as 2.
  long days = static_cast<long>(fabs(time - epoch) / 86400);
  return "WARNING " + std::to_string(catalog) + ": elements are " + std::to_string(days) +
         " days from " + format_time(time) + "; positions may be off by many km\n";
}

std::string version_text() {
  return "ZENOTAR simulator zenotar-sim " ZENOTAR_VERSION;
}

std::string station_line(Geodetic station) {
  char text[120];
  // The station's altitude is tidied at 0.001 to match its three decimals; latitude and longitude
  // are printed as given.
  snprintf(text, sizeof text, "lat=%.4f lon=%.4f alt=%.3f\n", station.lat, station.lon,
           tidy(station.alt, 0.001));
  return text;
}

std::string position_line(const Position& p, int catalog) {
  // Made with to_chars, as printf's %.Nf would (both round the exact binary
  // value): ABOVE makes thousands of these at once.
  static thread_local double shown_time = NAN;
  static thread_local std::string time_text;
  if (p.time != shown_time) {
    shown_time = p.time;
    time_text = format_time(p.time);
  }
  char line[200];
  FieldWriter w = {line, line + sizeof line};
  w.text("time=");
  w.text(time_text.c_str());
  w.text(" sat=");
  w.whole(catalog);
  // Each tidy unit matches its field's decimals: 0.01 for two, 0.1 for one, 0.001 for three.
  // Altitude and range are not tidied.
  w.fixed(" lat=", tidy(p.point.lat, 0.01), 2);
  w.fixed(" lon=", tidy(p.point.lon, 0.01), 2);
  w.fixed(" alt=", p.point.alt, 1);
  w.fixed(" az=", shown_az(p.look.az), 1);
  w.fixed(" el=", tidy(p.look.el, 0.1), 1);
  w.fixed(" range=", p.look.range, 1);
  w.fixed(" rate=", tidy(p.rate, 0.001), 3);
  w.text(p.lit ? " lit=yes\n" : " lit=no\n");
  // The line ends wherever the writer stopped, so a cut line has no newline.
  return std::string(line, w.at);
}

std::string state_line(double time, int catalog, const StateVector& v) {
  char text[320];
  snprintf(text, sizeof text,
           "time=%s sat=%d x=%.6f y=%.6f z=%.6f vx=%.9f vy=%.9f vz=%.9f\n",
           format_time(time).c_str(), catalog, v.r[0], v.r[1], v.r[2], v.v[0], v.v[1], v.v[2]);
  return text;
}

std::string list_line(const Satellite& s, double time, Sgp4Error state) {
  char text[200];
  snprintf(text, sizeof text, "sat=%d age=%.1f epoch=%s state=%s name=%s\n", s.catalog,
           tidy((time - s.epoch) / 86400.0, 0.1), format_time(s.epoch).c_str(), state_word(state),
           s.name.c_str());
  return text;
}

std::string pass_line(int catalog, const Pass& pass) {
  // Made with to_chars, as printf's %.Nf would: NEXT makes one for every
  // pass of a whole catalogue.
  double first = floor(pass.rise + 0.5), last = floor(pass.set + 0.5);
  char line[400];
  FieldWriter w = {line, line + sizeof line};
  w.text("sat=");
  w.whole(catalog);
  // A pass already in progress at the window's start is keyed up_at_start= and one still in
  // progress at its end up_at_end=, since the true rise or set lies outside the window.
  w.text(pass.cut_at_start ? " up_at_start=" : " rise=");
  w.text(format_time(first).c_str());
  w.fixed(" rise_az=", shown_az(pass.rise_az), 1);
  w.text(" max=");
  w.text(event_time(pass.top).c_str());
  w.fixed(" max_el=", tidy(pass.top_el, 0.1), 1);
  w.fixed(" max_az=", shown_az(pass.top_az), 1);
  // The lowest point is shown only when both ends are cut, that is, when the satellite was up for
  // the whole window.
  if (pass.cut_at_start && pass.cut_at_end) {
    w.text(" min=");
    w.text(event_time(pass.bottom).c_str());
    w.fixed(" min_el=", tidy(pass.bottom_el, 0.1), 1);
  }
  w.text(pass.cut_at_end ? " up_at_end=" : " set=");
  w.text(format_time(last).c_str());
  w.fixed(" set_az=", shown_az(pass.set_az), 1);
  w.fixed(" duration=", last - first, 0);
  w.fixed(" visible=", floor(pass.visible + 0.5), 0);
  w.text("\n");
  return std::string(line, w.at);
}

std::string no_passes_line(long hours, double min_el) {
  // A threshold of 0 or below is left out of the sentence.
  if (min_el <= 0)
    return "no passes over the station in the next " + hours_text(hours) + "\n";
  char text[40];
  snprintf(text, sizeof text, "%.1f", min_el);
  return "no passes reaching " + std::string(text) + " degrees over the station in the next " +
         hours_text(hours) + "\n";
}

std::vector<std::string> pass_tail_lines(int catalog, const PassSearch& search, long hours,
                                         double min_el, bool listed) {
  std::vector<std::string> lines;
  // Both a give-up and a propagation error can be reported, the give-up first.
  if (search.gave_up)
    lines.push_back(error_line(std::to_string(catalog) + ": the pass search gave up at " +
                                   format_time(search.gave_up_at) + "; ask for fewer hours", true));
  if (search.error != SGP4_OK)
    lines.push_back(propagation_error_line(catalog, search.error, search.error_time));
  // The no-passes line is written only when no error line was added and no pass was listed.
  if (lines.empty() && !listed)
    lines.push_back(no_passes_line(hours, min_el));
  return lines;
}

std::vector<std::string> pass_lines(int catalog, const PassSearch& search, long hours,
                                    double min_el) {
  std::vector<std::string> lines;
  for (const Pass& pass : search.passes)
    lines.push_back(pass_line(catalog, pass));
  // listed is true when at least one pass line was made, so the tail can tell "none found" from
  // "some listed".
  for (std::string& line : pass_tail_lines(catalog, search, hours, min_el, !lines.empty()))
    lines.push_back(std::move(line));
  return lines;
}

std::string doppler_line(double time, int catalog, double rate, double mhz) {
  const double c = 299792.458;  // km/s
  // A positive range rate, with the satellite moving away, lowers the received frequency, and tx
  // is pre-shifted the other way. At 100 MHz and 3 km/s, rx ≈ 99.998999 MHz, the shift ≈ -1001 Hz
  // and tx ≈ 100.001001 MHz.
  double rx = mhz * (1 - rate / c), tx = mhz / (1 - rate / c);
  char text[200];
  snprintf(text, sizeof text, "time=%s sat=%d rate=%.6f shift_hz=%.0f rx_mhz=%.6f tx_mhz=%.6f\n",
           format_time(time).c_str(), catalog, tidy(rate, 1e-6), tidy((rx - mhz) * 1e6, 1), rx,
           tx);
  return text;
}

std::string body_line(double time, const char* body, const LookAngles& look) {
  char text[160];
  snprintf(text, sizeof text, "time=%s body=%s az=%.2f el=%.2f range=%.0f\n",
           format_time(time).c_str(), body, look.az >= 359.995 ? 0.0 : look.az,
           tidy(look.el, 0.01), look.range);
  return text;
}

std::string none_above_line(double min_el, double time) {
  char text[120];
  snprintf(text, sizeof text, "no satellites at or above %.1f degrees at %s\n", min_el,
           format_time(time).c_str());
  return text;
}
