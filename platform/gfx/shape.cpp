// Shaping and direction: runs of joining and reordering scripts shaped by HarfBuzz, in the visual
// order the Unicode bidirectional algorithm (FriBidi) gives them.
#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "platform/base/ustring.h"
#include "platform/gfx/text_engine.h"

namespace gfx {

namespace {

bool Complex(char32_t c) {
  struct Range {
    char32_t from, to;
  };
  // Combining marks, right-to-left scripts, the Indic and South-East Asian scripts, joiners and
  // direction controls, and presentation forms.
  static constexpr Range kRanges[] = {
      {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x0FFF},   {0x1000, 0x109F},   {0x1700, 0x18AF},
      {0x1900, 0x1CFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200F},   {0x202A, 0x202E},   {0x2066, 0x2069},
      {0x20D0, 0x20FF},   {0xA800, 0xABFF},   {0xFB1D, 0xFDFF},   {0xFE20, 0xFE2F},   {0xFE70, 0xFEFE},
      {0x10800, 0x10FFF}, {0x11000, 0x11FFF}, {0x1E800, 0x1EFFF},
  };
  if (c < 0x0300) return false;
  for (const Range& r : kRanges)
    if (c >= r.from && c <= r.to) return true;
  return false;
}

// Marks and joiners stay with the face of the letter before them when it has them.
bool Follows(char32_t c) {
  if (c == 0x200C || c == 0x200D) return true;
  const hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
  return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

struct Run {
  std::size_t start, end;  // code points, logical order
  int level;
  std::size_t face;
};

}  // namespace

bool NeedsShaping(std::u16string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x0300; })) return false;
  bool any = false;
  ForEachCodePoint(text, [&](char32_t c) { any = any || Complex(c); });
  return any;
}

int ShapeRun(FontFace& font, std::u16string_view text, std::vector<PlacedGlyph>& out) {
  out.clear();
  std::vector<FriBidiChar> cps;
  cps.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) { cps.push_back(c); });
  const auto n = static_cast<FriBidiStrIndex>(cps.size());
  if (n == 0) return 0;

  // Embedding levels, with trailing white space back at the paragraph's level (rule L1).
  std::vector<FriBidiCharType> types(cps.size());
  std::vector<FriBidiBracketType> brackets(cps.size());
  std::vector<FriBidiLevel> levels(cps.size(), 0);
  fribidi_get_bidi_types(cps.data(), n, types.data());
  fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
  FriBidiParType base = FRIBIDI_PAR_ON;
  const bool ordered = fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) != 0 &&
                       fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, base, levels.data(), nullptr, nullptr) != 0;
  if (!ordered) std::fill(levels.begin(), levels.end(), 0);

  // Runs of one level and one face, in logical order.
  std::vector<Run> runs;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    std::size_t face = font.FaceOf(cps[i]);
    if (i > 0 && Follows(cps[i]) && runs.back().face != FontFace::kNoFace) face = runs.back().face;
    if (runs.empty() || runs.back().level != levels[i] || runs.back().face != face)
      runs.push_back({i, i + 1, levels[i], face});
    else
      runs.back().end = i + 1;
  }
  // Visual order (rule L2): from the highest level down to the lowest odd one, reverse every
  // stretch of runs at that level or above.
  int highest = 0, lowestOdd = 256;
  for (const Run& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level)
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }

  long pen = 0;  // 26.6 pixels
  hb_buffer_t* buffer = hb_buffer_create();
  for (const Run& r : runs) {
    if (r.face == FontFace::kNoFace) {  // no face has them: boxes, one a code point
      for (std::size_t i = r.start; i < r.end; ++i) {
        const Glyph& g = font.Get(cps[i]);
        out.push_back({&g, static_cast<int>((pen + 32) >> 6), 0, FontFace::kNoFace, static_cast<unsigned>(cps[i])});
        pen += static_cast<long>(g.advance) * 64;
      }
      continue;
    }
    hb_buffer_clear_contents(buffer);
    // The whole line is the context, so that letters join across a change of face.
    hb_buffer_add_utf32(buffer, cps.data(), n, static_cast<unsigned>(r.start), static_cast<int>(r.end - r.start));
    hb_buffer_set_direction(buffer, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.Shaper(r.face), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned k = 0; k < count; ++k) {
      const Glyph& g = font.GetIndexed(r.face, info[k].codepoint);
      out.push_back({&g, static_cast<int>((pen + pos[k].x_offset + 32) >> 6), static_cast<int>((pos[k].y_offset + 32) >> 6),
                     r.face, info[k].codepoint});
      pen += pos[k].x_advance;
    }
  }
  hb_buffer_destroy(buffer);
  return static_cast<int>((pen + 32) >> 6);
}

}  // namespace gfx
