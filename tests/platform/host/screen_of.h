// A terminal in miniature for the text host's tests: the screen that the host's bytes leave.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The screen a terminal of `width` x `height` shows after `bytes`, as lines of UTF-8, from the
// few controls the host sends: cursor position, clearing the screen or the rest of a line;
// colours and modes are skipped. One column a character (the tests' names are narrow).
inline std::vector<std::string> ScreenOf(const std::string& bytes, int width, int height) {
  std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(height), std::vector<std::string>(static_cast<std::size_t>(width), " "));
  int row = 0, col = 0;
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
        for (int c = col; c < width; ++c) cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = " ";
      }
      i = j + 1;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (b >= 0x20 && col < width) cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col++)] = bytes.substr(i, n);
    i += n;
  }
  std::vector<std::string> lines;
  for (const auto& line : cells) {
    std::string l;
    for (const auto& c : line) l += c;
    lines.push_back(l);
  }
  return lines;
}

