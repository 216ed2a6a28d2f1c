// The braille cell: Unicode numbers its dots 1, 2, 3 and 7 down the left
// column and 4, 5, 6 and 8 down the right; dot n is bit n - 1 of the code
// point's offset from U+2800.

#include "sim/answers/canvas.h"

#include <stdlib.h>

namespace {

/// The bit of the dot at column x (0 or 1) and row y (0 to 3) of a cell.
constexpr uint8_t BIT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

/// The UTF-8 bytes of U+2800 + bits: E2, A0 + bits / 64, 80 + bits % 64.
void append_braille(uint8_t bits, std::string* out) {
  out->push_back(static_cast<char>(0xE2));
  out->push_back(static_cast<char>(0xA0 + (bits >> 6)));
  out->push_back(static_cast<char>(0x80 + (bits & 0x3F)));
}

}  // namespace

Canvas make_canvas(int columns, int rows) {
  Canvas c;
  c.columns = columns;
  c.rows = rows;
  c.cells.assign(static_cast<size_t>(columns * rows), 0);
  c.marks.assign(c.cells.size(), '\0');
  return c;
}

void draw_dot(Canvas* c, Dot d) {
  if (d.x < 0 || d.y < 0 || d.x >= 2 * c->columns || d.y >= 4 * c->rows)
    return;
  c->cells[static_cast<size_t>(d.y / 4 * c->columns + d.x / 2)] |= BIT[d.y % 4][d.x % 2];
}

void draw_dots(Canvas* c, const std::vector<Dot>& path) {
  for (Dot d : path)
    draw_dot(c, d);
}

void draw_mark(Canvas* c, Dot d, char mark, const char* order) {
  if (d.x < 0 || d.y < 0 || d.x >= 2 * c->columns || d.y >= 4 * c->rows)
    return;
  char& held = c->marks[static_cast<size_t>(d.y / 4 * c->columns + d.x / 2)];
  auto rank = [order](char m) {
    for (int i = 0; order[i] != '\0'; ++i) {
      if (order[i] == m)
        return i;
    }
    return 99;
  };
  if (held == '\0' || rank(mark) <= rank(held))
    held = mark;
}

std::vector<Dot> line_dots(Dot a, Dot b) {
  std::vector<Dot> dots;
  int dx = abs(b.x - a.x), dy = -abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    dots.push_back(a);
    if (a.x == b.x && a.y == b.y)
      return dots;
    int twice = 2 * error;
    if (twice >= dy)
      error += dy, a.x += sx;
    if (twice <= dx)
      error += dx, a.y += sy;
  }
}

std::vector<Dot> every_nth(const std::vector<Dot>& path, size_t n) {
  std::vector<Dot> kept;
  for (size_t i = 0; i < path.size(); i += n)
    kept.push_back(path[i]);
  return kept;
}

std::string canvas_row(const Canvas& c, int row, bool ascii) {
  std::string text;
  for (int column = 0; column < c.columns; ++column) {
    size_t at = static_cast<size_t>(row * c.columns + column);
    if (c.marks[at] != '\0')
      text.push_back(c.marks[at]);
    else if (ascii)
      text.push_back(c.cells[at] != 0 ? '.' : ' ');
    else
      append_braille(c.cells[at], &text);
  }
  return text;
}
