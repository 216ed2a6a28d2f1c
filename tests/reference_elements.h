// The element sets the tests and benchmarks hold the simulator to: the ISS
// of 20 September 2008, whose positions the reference tables were made for,
// and others of the kinds SGP4 and SDP4 treat apart.
#ifndef ZENOTAR_TESTS_REFERENCE_ELEMENTS_H_
#define ZENOTAR_TESTS_REFERENCE_ELEMENTS_H_

/// Line 1 of the ISS set of 2008.
#define ISS_2008_LINE1 "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927"
/// Line 2 of the ISS set of 2008.
#define ISS_2008_LINE2 "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"
/// The ISS set of 2008 as a catalogue of one: its name, then its two lines.
#define ISS_2008_TLE "ISS\n" ISS_2008_LINE1 "\n" ISS_2008_LINE2 "\n"

/// A sun-synchronous orbit: NOAA 19 at the end of 2024.
#define NOAA19_2024_LINE1 "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992"
#define NOAA19_2024_LINE2 "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028"
/// A Molniya orbit (deep space, half-day resonance) of June 2006.
#define MOLNIYA_2006_LINE1 "1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044"
#define MOLNIYA_2006_LINE2 "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880"
/// A geostationary orbit (one-day resonance) of June 2006.
#define GEO_2006_LINE1 "1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600"
#define GEO_2006_LINE2 "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"

#endif  // ZENOTAR_TESTS_REFERENCE_ELEMENTS_H_
