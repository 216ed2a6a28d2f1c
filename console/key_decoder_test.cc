/*
 * These tests reset a KeyDecoder, feed it bytes one at a time and collect the wide characters it
 * hands on, to check what the line editor receives. Bound escape sequences pass whole and unbound
 * ones vanish whole. Bytes that form no character become RAW_BYTE_BASE plus the byte, and
 * typed_bytes turns them back into the bytes typed. shown_width is checked against the widths the
 * editor draws.
 */
#include "console/key_decoder.h"

#include <locale.h>

#include <string>

#include <gtest/gtest.h>

namespace {

/// What the editor gets for bytes typed under a UTF-8 locale.
std::wstring decoded(const std::string& typed) {
  // Set on every call, so each case decodes under UTF-8 whatever locale an earlier test left.
  setlocale(LC_CTYPE, "C.UTF-8");
  KeyDecoder decoder;
  key_decoder_reset(&decoder);
  std::wstring keys;
  for (char byte : typed) {
    wchar_t some[KEYS_MAX];
    // A byte may give no characters while it is held as part of a sequence, or several at once.
    // For "\xe2\x1b[A", the ESC releases raw(0xe2) before the sequence is decoded.
    size_t count = key_decoder_feed(&decoder, byte, some);
    keys.append(some, count);
  }
  return keys;
}

std::wstring raw(unsigned char byte) {
  return std::wstring(1, static_cast<wchar_t>(RAW_BYTE_BASE + byte));
}

struct Case {
  const char* what;
  std::string typed;
  std::wstring editor_gets;
};

TEST(KeyDecoder, SequencesWholeOrNotAtAll) {
  const Case cases[] = {
      {"text", "GET x", L"GET x"},
      {"UTF-8", "\xc3\xa9\xe2\x86\x92\xf0\x9f\x9b\xb0", L"\u00e9\u2192\U0001F6F0"},
      {"bound: up, SS3 left, Delete, Ctrl-Right", "\x1b[A\x1bOD\x1b[3~\x1b[1;5C",
       L"\x1b[A\x1bOD\x1b[3~\x1b[1;5C"},
      {"unbound CSI with parameters", "a\x1b[5;5~\x1b[15;2~\x1b[1;2Ab", L"ab"},
      {"unbound CSI with an intermediate byte", "a\x1b[2 qb", L"ab"},
      {"unbound SS3, Linux console F1", "a\x1bOP\x1b[[Ab", L"ab"},
      {"bracketed paste keeps the text", "\x1b[200~ISS\x1b[201~", L"ISS"},
      {"Alt-b goes to the editor", "\x1b" "b", L"\x1b" "b"},
      {"Escape, Escape, up", "\x1b\x1b\x1b[A", L"\x1b[A"},
      {"a sequence broken off by Ctrl-C", "\x1b[5\x03x", L"\x03x"},
      {"a sequence broken off by another", "\x1b[5\x1b[A", L"\x1b[A"},
      {"an overlong one broken off by another", "\x1b[" + std::string(40, '1') + "\x1b[A", L"\x1b[A"},
      {"an overlong sequence", "\x1b[" + std::string(100, '1') + "~x", L"x"},
      {"a character cut short by an ESC", "\xe2\x1b[A", raw(0xe2) + L"\x1b[A"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decoded(c.typed), c.editor_gets);
  }
}

TEST(KeyDecoder, BytesThatAreNoCharacterAreKeptAndSoIsTheNext) {
  const Case cases[] = {
      {"Latin-1 e acute, then digits", "caf\xe9" "12", L"caf" + raw(0xe9) + L"12"},
      {"a continuation byte alone", "\x80x", raw(0x80) + L"x"},
      {"0xFF", "\xff", raw(0xff)},
      {"a character cut short by another", "\xe2\x82\xc3\xa9", raw(0xe2) + raw(0x82) + L"\u00e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring keys = decoded(c.typed);
    EXPECT_EQ(keys, c.editor_gets);
    char back[64];
    size_t length = typed_bytes(keys.data(), keys.size(), back, sizeof back);
    EXPECT_EQ(std::string(back, length), c.typed) << "sent as typed";
  }
}

TEST(KeyDecoder, ShownWidthAsTheEditorDrawsIt) {
  setlocale(LC_CTYPE, "C.UTF-8");
  EXPECT_EQ(shown_width(L'a'), 1u);
  EXPECT_EQ(shown_width(L'\u65e5'), 2u);
  EXPECT_EQ(shown_width(L'\x01'), 2u);
  EXPECT_EQ(shown_width(RAW_BYTE_BASE + 0xe9), 7u);
}

}  // namespace
