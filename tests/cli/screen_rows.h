#pragma once

// The rows a terminal shows for what a program wrote to it, for the tests of its progress line.

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::testing {

// What a terminal shows at the end of output: its rows, each as its last characters written
// there stand, with a carriage return going back to the start of the row, a backspace one column
// back, and a line end to the next row; trailing blanks are not shown.
inline std::vector<std::string> ScreenRows(const std::string& output) {
  std::vector<std::string> rows(1);
  std::size_t column = 0;
  for (const char byte : output) {
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      rows.emplace_back();
      column = 0;
    } else if (byte == '\b') {
      column -= column > 0 ? 1 : 0;
    } else {
      std::string& row = rows.back();
      if (row.size() <= column) {
        row.resize(column + 1, ' ');
      }
      row[column++] = byte;
    }
  }
  for (std::string& row : rows) {
    row.erase(row.find_last_not_of(' ') + 1);
  }
  while (!rows.empty() && rows.back().empty()) {
    rows.pop_back();
  }
  return rows;
}

}  // namespace velmora::testing
