/*
 * Runs the Python reference scripts as separate programs through program_output and parses the
 * text they print. reference_output and sky_reference_output put the interpreter and the script
 * before args and return whatever was printed. A status other than 0 is a non-fatal test failure.
 * number_rows, reference_data_dir and read_text_file turn that output, or a file, into values the
 * tests compare.
 */
#include "tests/reference.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/run_client.h"

std::string reference_output(const std::vector<std::string>& args) {
  std::vector<std::string> all = {REFERENCE_PYTHON, SGP4_REFERENCE};
  all.insert(all.end(), args.begin(), args.end());
  int status;
  std::string text = program_output(all, &status);
  // program_output gives -1 where the script did not exit normally and 127 where it could not be
  // started. Both fail here.
  EXPECT_EQ(status, 0) << "the SGP4 reference (" << REFERENCE_PYTHON << " with python3-sgp4) failed";
  return text;
}

std::string sky_reference_output(const std::vector<std::string>& args) {
  std::vector<std::string> all = {REFERENCE_PYTHON, SKY_REFERENCE};
  all.insert(all.end(), args.begin(), args.end());
  int status;
  std::string text = program_output(all, &status);
  EXPECT_EQ(status, 0) << "the sky reference (" << REFERENCE_PYTHON
                       << " with python3-ephem and python3-skyfield) failed";
  return text;
}

std::vector<std::vector<double>> number_rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<double> row;
    std::string word;
    while (words >> word) {
      char* end = nullptr;
      double value = strtod(word.c_str(), &end);
      // A word counts only when strtod takes all of it: "12.5" is kept, "x=3" and "3km" are
      // dropped. A line with no numbers still adds an empty row, so row i is line i.
      if (end != word.c_str() && *end == '\0')
        row.push_back(value);
    }
    rows.push_back(row);
  }
  return rows;
}

std::string reference_data_dir() {
  std::string dir = reference_output({"data-dir"});
  // The script ends the path with a newline, and it would break the file names joined to it.
  while (!dir.empty() && dir.back() == '\n')
    dir.pop_back();
  return dir;
}

std::string read_text_file(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  // An unopened file writes nothing into text, so the result is empty.
  text << file.rdbuf();
  return text.str();
}
