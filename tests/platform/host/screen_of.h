// A terminal in miniature for the text host's tests: the screen that the host's bytes leave.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The cells a terminal of `width` x `height` shows after `bytes`, each as UTF-8, from the few
// controls the host sends: cursor position, clearing the screen or the rest of a line; colours
// and modes are skipped. `columns(character)` says how many columns a character takes: 2 for a
// wide one (its right half is then ""), 0 for a combining mark (joined to the character before
// it), 1 otherwise, below 0 for one that is not shown.
template <typename Columns>
std::vector<std::vector<std::string>> CellsOf(const std::string& bytes, int width, int height, Columns columns) {
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(height), std::vector<std::string>(static_cast<std::size_t>(width), " "));
  int row = 0, col = 0;
  // A character put over either half of a wide one blanks its other half.
  const auto put = [&](int c, const std::string& text) {
    auto& line = cells[static_cast<std::size_t>(row)];
    if (line[static_cast<std::size_t>(c)].empty() && c > 0) line[static_cast<std::size_t>(c) - 1] = " ";
    if (c + 1 < width && line[static_cast<std::size_t>(c) + 1].empty()) line[static_cast<std::size_t>(c) + 1] = " ";
    line[static_cast<std::size_t>(c)] = text;
  };
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
      if (j == bytes.size()) break;
      const std::string params = bytes.substr(i + 2, j - i - 2);
      if (bytes[j] == 'H') {
        int r = 1, c = 1;
        std::sscanf(params.c_str(), "%d;%d", &r, &c);
        row = std::clamp(r - 1, 0, height - 1);
        col = std::clamp(c - 1, 0, width - 1);
      } else if (bytes[j] == 'J' && params == "2") {
        for (auto& line : cells) std::fill(line.begin(), line.end(), " ");
      } else if (bytes[j] == 'K') {
        for (int c = col; c < width; ++c) put(c, " ");
      }
      i = j + 1;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string text = bytes.substr(i, n);
    i += n;
    const int w = columns(text);
    if (w == 0) {
      int lead = col - 1;
      while (lead > 0 && cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(lead)].empty()) --lead;
      if (lead >= 0) cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(lead)] += text;
    } else if (w > 0 && col + w <= width) {
      put(col, text);
      if (w == 2) {
        put(col + 1, " ");
        cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col) + 1] = "";
      }
      col += w;
    }
  }
  return cells;
}

// The screen as lines of UTF-8, one column a character (the tests' names are narrow); control
// characters are not shown.
inline std::vector<std::string> ScreenOf(const std::string& bytes, int width, int height) {
  const auto cells = CellsOf(bytes, width, height, [](const std::string& c) { return static_cast<unsigned char>(c[0]) >= 0x20 ? 1 : -1; });
  std::vector<std::string> lines;
  for (const auto& line : cells) {
    std::string l;
    for (const auto& c : line) l += c;
    lines.push_back(l);
  }
  return lines;
}
