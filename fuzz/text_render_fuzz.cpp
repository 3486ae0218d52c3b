// Network names of any code units (lone surrogates, controls, escapes, wide and combining
// characters) through the text host's layout: no name may put a control on the terminal, a line
// must fit the terminal's width and the screen its height, and a pipe block keeps its shape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/text/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] % 160;
  const int height = data[1] % 60;
  std::vector<std::u16string> names(1);
  for (size_t i = 2; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0xFFFF && names.size() < 200) names.emplace_back();  // the next name
    else names.back().push_back(unit);
  }
  ListFrame frame;
  frame.found = true;
  frame.columns = {{names[0], 50, false}, {u"Sig", 35, true}, {u"Gone", 0, false}};
  frame.count = static_cast<int>(names.size()) + data[0];
  std::vector<std::vector<std::u16string>> texts;
  for (size_t i = 0; i < names.size(); ++i) {
    std::vector<ListCell> row(3);
    row[0].text = names[i];
    row[0].graphic = i % 2;
    row[1].text = names[names.size() - 1 - i];
    row[1].ownColor = true;
    row[1].color = static_cast<COLORREF>(i * 0x10203);
    frame.rows.push_back(row);
    texts.push_back({row[0].text, row[1].text});
  }
  frame.status = names.back();
  frame.hint = names[0];

  const auto plain = RenderScreen(frame, width, height, TerminalColors::None);
  if (static_cast<int>(plain.size()) > height) std::abort();
  for (const std::string& line : plain) {
    if (line.find('\x1b') != std::string::npos) std::abort();
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (DisplayWidth(line) > width) std::abort();
  }
  RenderScreen(frame, width, height, TerminalColors::Full);

  const std::string block = RenderBlock(texts);
  size_t newlines = 0, tabs = 0;
  for (char c : block) {
    if (c == '\x1b' || (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')) std::abort();
    newlines += c == '\n';
    tabs += c == '\t';
  }
  if (newlines != texts.size() + 1 || tabs != texts.size()) std::abort();
  return 0;
}
