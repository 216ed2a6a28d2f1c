// UTF-8 in untrusted text, as both programs read it: pure functions over buffers.
#ifndef ZENOTAR_TEXT_UTF8_H_
#define ZENOTAR_TEXT_UTF8_H_

#include <stddef.h>

/// Length (2 to 4) of the valid UTF-8 sequence at data, at most size bytes
/// long, with its code point in *code_point; 0 when it is not one (an
/// overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8_decode(const char* data, size_t size, unsigned* code_point);

/// True for the bidirectional embeddings, overrides and isolates, with
/// which a text can be made to read differently from its bytes.
bool is_bidi_control(unsigned code);

/// Where to cut data before data[part] so that no UTF-8 sequence is split:
/// part, or the lead byte of a sequence that would reach past it. Escaping
/// in slices cut there gives what escaping the whole text gives.
size_t utf8_cut(const char* data, size_t part);

#endif  // ZENOTAR_TEXT_UTF8_H_
