// Realised fonts: the faces fontconfig found for a logical font, its metrics and its glyph cache.
// Private to platform/gfx.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gdi.h"

namespace gfx {

struct FaceFile;
}  // namespace gfx
struct hb_font_t;
namespace gfx {

struct Glyph {
  int advance = 0;
  int left = 0;    // ink left of the pen position
  int top = 0;     // ink rows above the baseline
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width x height coverage
  bool missing = false;             // drawn as the box: no installed face has it
};

// A glyph of a laid-out run: its pen position along the baseline and its rise above it.
struct PlacedGlyph {
  const Glyph* glyph;
  int x;
  int rise;
  std::size_t face;  // FontFace::kNoFace: drawn by code point (a box or nothing)
  unsigned index;    // the glyph's index in its face, or with kNoFace its code point
};

// A run laid out once: its glyphs at their pen positions and its width; drawn on a plain
// background, also the pixels it leaves there, for the last few colour pairs.
struct LaidRun {
  int width = 0;
  std::vector<PlacedGlyph> glyphs;
  struct Composite {
    std::uint32_t text, back;
    std::vector<std::uint32_t> pixels;  // the ink box's, row by row
  };
  bool inkKnown = false;
  int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;  // from the pen origin and the baseline
  std::vector<Composite> composites;
  // DrawText's end ellipsis of the run for a box `ellipsisWidth` wide (-1: not made yet): a list
  // cuts the same long names at every repaint.
  int ellipsisWidth = -1;
  std::u16string ellipsized;
};

class FontFace {
 public:
  explicit FontFace(const LOGFONTW& log);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The glyph of one code point, rasterised once. The reference stays valid until Trim.
  const Glyph& Get(char32_t cp);
  // The member face that draws the code point (the primary, a fallback already used, or a new
  // fallback), or kNoFace.
  static constexpr std::size_t kNoFace = static_cast<std::size_t>(-1);
  std::size_t FaceOf(char32_t cp);
  // This font's member face drawn from the same file as `other`'s member `face` (added when it is
  // not yet a member), for drawing another size's shaped glyphs; kNoFace for no such member.
  std::size_t SameFace(const FontFace& other, std::size_t face);
  // A member face's glyph by glyph index (a shaper's output), rasterised once.
  const Glyph& GetIndexed(std::size_t face, unsigned index);
  // HarfBuzz's view of a member face at this size, made on first use.
  hb_font_t* Shaper(std::size_t face);
  std::string FileOf(std::size_t face) const;
  // The run's glyphs and width, laid out (and shaped where it needs it) once; valid until Trim.
  LaidRun& Run(std::u16string_view text);
  // Counts the bytes of composites kept, which Trim bounds.
  void Kept(std::size_t bytes) { compositeBytes_ += bytes; }
  // Empties a cache grown past its bound.
  void Trim();
  const TEXTMETRICW& Metrics() const { return metrics_; }
  const LOGFONTW& Log() const { return log_; }
  std::u16string FaceName() const;
  int UnderlinePosition() const { return underlinePos_; }
  int UnderlineThickness() const { return underlineThick_; }
  int StrikeoutPosition() const { return strikePos_; }
  // How many glyphs were rasterised (for tests of the cache).
  std::size_t Rasterised() const { return rasterised_; }

 private:
  struct Member {
    FaceFile* file;
    bool synthBold;
    bool synthItalic;
    bool thickenBold;
    hb_font_t* shaper = nullptr;
  };
  bool Rasterise(const Member& m, unsigned index, Glyph& g);
  Glyph Box() const;
  Member MemberFor(FaceFile* f) const;

  LOGFONTW log_;
  bool bold_ = false;
  bool italic_ = false;
  bool mono_ = false;
  long emY_ = 0;  // 26.6 pixels
  long emX_ = 0;
  std::vector<Member> faces_;  // the primary face and then each fallback used so far
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::unordered_map<std::uint64_t, Glyph> indexed_;  // face << 32 | glyph index
  struct TextHash {
    using is_transparent = void;
    // FNV-1a over the code units: a cell's text is short, and this is most of its look-up.
    std::size_t operator()(std::u16string_view s) const {
      std::uint64_t h = 0xcbf29ce484222325u;
      for (char16_t c : s) h = (h ^ c) * 0x100000001b3u;
      return static_cast<std::size_t>(h);
    }
  };
  // The texts drawn and measured again at every repaint (a list's cells) cost one look-up each.
  std::unordered_map<std::u16string, LaidRun, TextHash, std::equal_to<>> runs_;
  // The runs found last, by their hash's low bits: a repaint asks for the same few dozen texts,
  // which the table holds among thousands (its buckets lie cold). Enough slots that a list's
  // texts seldom share one.
  struct RecentRun {
    std::size_t hash = 0;
    const std::u16string* text = nullptr;
    LaidRun* run = nullptr;
  };
  std::array<RecentRun, 512> recentRuns_{};
  std::size_t compositeBytes_ = 0;
  TEXTMETRICW metrics_;
  int underlinePos_ = 1;
  int underlineThick_ = 1;
  int strikePos_ = 0;
  std::size_t rasterised_ = 0;
};

// Where the free Tahoma is looked for (the Wine fonts folder); tests point it elsewhere.
void SetWineFontFolder(std::string folder);

// One realised font for each distinct logical font, shared by every HFONT made from it.
std::shared_ptr<FontFace> RealiseFont(const LOGFONTW& log);

struct DcObject;
FontFace& DcFont(DcObject& dc);

// Whether a run needs shaping and ordering: a script whose letters join or reorder, combining
// marks, right-to-left letters or direction controls. Other runs (Latin, Greek, Cyrillic, CJK)
// are one glyph per code point at its advance, as they always were.
bool NeedsShaping(std::u16string_view text);
// The run shaped with HarfBuzz, in visual order after the Unicode bidirectional algorithm
// (FriBidi), its width returned. Glyph pointers stay valid until the font's next Trim.
int ShapeRun(FontFace& font, std::u16string_view text, std::vector<PlacedGlyph>& out);

// Width of a run with the font (sum of the glyph advances, or of the shaped glyphs').
int RunWidth(FontFace& font, std::u16string_view text);
// Fills in the run's ink box once (an empty run keeps an empty one).
void FindInk(LaidRun& laid);
// Draws a run at logical (x, y) in the font with the DC's alignment, colours and background mode.
void DrawRun(DcObject& dc, FontFace& font, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
             const int* dx);
// DrawRun of a run the caller has laid out with `font` since the font's last Trim (no options).
void DrawLaidRun(DcObject& dc, FontFace& font, int x, int y, LaidRun& laid);

}  // namespace gfx
