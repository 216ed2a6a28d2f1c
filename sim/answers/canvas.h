// Pictures in text: a grid of dots drawn as Unicode braille cells (2 x 4 dots
// each) or, for fonts without braille, as '.' where a cell has a dot; and
// marks, letters that stand in place of a cell.
#ifndef ZENOTAR_SIM_ANSWERS_CANVAS_H_
#define ZENOTAR_SIM_ANSWERS_CANVAS_H_

#include <stdint.h>

#include <string>
#include <vector>

/// A dot of the grid: x from the left, y from the top.
struct Dot {
  int x, y;
};

struct Canvas {
  int columns = 0, rows = 0;    ///< in cells
  std::vector<uint8_t> cells;   ///< the braille dots of each cell, as bits
  std::vector<char> marks;      ///< a mark in place of the cell, or '\0'
};

/// A blank canvas of columns x rows cells: 2 x columns by 4 x rows dots.
Canvas make_canvas(int columns, int rows);

/// Draws the dot; one outside the canvas is left out.
void draw_dot(Canvas* canvas, Dot dot);

/// Draws every dot of path.
void draw_dots(Canvas* canvas, const std::vector<Dot>& path);

/// Puts mark in the cell of dot, unless the cell holds a mark that goes
/// before it in order ("*LA": '*' before 'L' before 'A').
void draw_mark(Canvas* canvas, Dot dot, char mark, const char* order);

/// The dots from a to b, a and b included, each touching the next (diagonals
/// included): a straight line on the grid.
std::vector<Dot> line_dots(Dot a, Dot b);

/// Every n-th dot of path, the first included: a dotted line.
std::vector<Dot> every_nth(const std::vector<Dot>& path, size_t n);

/// Row row of the canvas as text: a braille character for each cell
/// (U+2800 where it has no dot), or with ascii '.' and ' '; marks as they are.
std::string canvas_row(const Canvas& canvas, int row, bool ascii);

#endif  // ZENOTAR_SIM_ANSWERS_CANVAS_H_
