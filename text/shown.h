// Values shown back in messages: numbers as a person writes them, and safe
// excerpts of text nobody checked.
#ifndef ZENOTAR_TEXT_SHOWN_H_
#define ZENOTAR_TEXT_SHOWN_H_

#include <stddef.h>

#include <string>

/// A number as a person writes it: up to 10 significant digits, no exponent
/// for everyday sizes.
std::string format_number(double value);

/// At most max_bytes of text, cut on a character boundary, with control
/// bytes, bidirectional controls and invalid UTF-8 shown as \xHH or \uHHHH;
/// "..." marks a cut where mark_cut is true.
std::string printable_excerpt(const std::string& text, size_t max_bytes, bool mark_cut);

#endif  // ZENOTAR_TEXT_SHOWN_H_
