// Text through FreeType, with faces found by fontconfig: realised fonts, glyph caches, text output
// and measuring.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"
#include "platform/gfx/gdi_impl.h"
#include "platform/gfx/text_engine.h"

namespace gfx {

struct FaceFile {
  std::string path;
  int index = 0;
  FT_Face face = nullptr;
  std::string family;
  bool bold = false;
  bool italic = false;
  bool thinBold = false;  // named bold, drawn with the regular's strokes (the Wine Tahoma Bold)
  hb_face_t* shaping = nullptr;  // HarfBuzz's face of the same file, made on first use
};

namespace {

// The free Tahoma the system's Wine fonts package carries, outside fontconfig's own folders.
std::string& WineFontFolder() {
  static auto* folder = new std::string("/usr/share/wine/fonts");
  return *folder;
}

class Engine {
 public:
  static Engine& Get() {
    static Engine* e = new Engine;  // faces stay open for the life of the process
    return *e;
  }

  FaceFile* Open(const std::string& path, int index) {
    auto key = std::make_pair(path, index);
    auto it = files_.find(key);
    if (it != files_.end()) return it->second->face ? it->second.get() : nullptr;  // a failed open stays failed
    auto f = std::make_unique<FaceFile>();
    f->path = path;
    f->index = index;
    if (!lib_ || FT_New_Face(lib_, path.c_str(), index, &f->face) != 0) f->face = nullptr;
    if (f->face && !FT_IS_SCALABLE(f->face)) {
      FT_Done_Face(f->face);
      f->face = nullptr;
    }
    if (f->face) {
      f->family = f->face->family_name ? f->face->family_name : "";
      f->bold = (f->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      f->italic = (f->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF)
        f->bold = f->bold || os2->usWeightClass >= 600;
      FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
      // A bold 'l' is some 12 % of the em wide or more; the Wine Tahoma Bold only spaces its letters
      // wider and keeps the regular's 'l'.
      if (f->bold && FT_Load_Char(f->face, 'l', FT_LOAD_NO_SCALE) == 0 && f->face->units_per_EM > 0)
        f->thinBold = f->face->glyph->metrics.width * 100 < 12 * f->face->units_per_EM;
    }
    FaceFile* raw = f.get();
    files_.emplace(key, std::move(f));
    return raw->face ? raw : nullptr;
  }

  // The installed face of that family closest to the weight and slant; null when the family is not
  // installed (fontconfig would otherwise answer with some other family).
  FaceFile* Match(const std::string& family, bool bold, bool italic, bool exactFamily) {
    if (!config_) return nullptr;
    // Tahoma is looked for in the Wine files before fontconfig is asked. The slant is not passed
    // on; MemberFor adds it when the file has none.
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()), reinterpret_cast<const FcChar8*>("Tahoma")) == 0) {
      if (FaceFile* wine = WineTahoma(bold)) return wine;
    }
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before matching: the first applies the configuration's rules,
    // the second fills in what the pattern still leaves open.
    FcConfigSubstitute(config_, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(config_, p, &result);
    FcPatternDestroy(p);
    FaceFile* out = nullptr;
    if (m) {
      bool familyOk = !exactFamily;
      FcChar8* name = nullptr;
      // A font can carry several family names, for instance in different languages, so each is
      // compared until one fits.
      for (int i = 0; !familyOk && FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        familyOk = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
      FcChar8* file = nullptr;
      int index = 0;
      // The file string belongs to m, so Open has to copy it before m is destroyed.
      if (familyOk && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        out = Open(reinterpret_cast<const char*>(file), index);
      }
      FcPatternDestroy(m);
    }
    return out;
  }

  // Some installed outline face that has the code point, or null; answers are remembered.
  FaceFile* FallbackFor(char32_t cp) {
    // Null answers are stored too, so a character no font has costs only one search.
    auto it = fallback_.find(cp);
    if (it != fallback_.end()) return it->second;
    FaceFile* found = nullptr;
    // Faces that served earlier characters are tried first, which avoids a new font sort and tends
    // to keep neighbouring characters of a script in one face.
    for (FaceFile* f : used_)
      if (FT_Get_Char_Index(f->face, cp) != 0) {
        found = f;
        break;
      }
    if (!found) found = Search(cp);
    if (found && std::find(used_.begin(), used_.end(), found) == used_.end()) used_.push_back(found);
    fallback_.emplace(cp, found);
    return found;
  }

 private:
  Engine() {
    if (FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
    if (FcInit()) {
      config_ = FcConfigGetCurrent();
      std::atexit([] { FcFini(); });  // fontconfig frees what its configuration parsing holds
    }
  }

  // Fontconfig does not index the Wine fonts' folder; its two Tahoma files are opened directly
  // (adding them to fontconfig as application fonts leaks inside fontconfig).
  FaceFile* WineTahoma(bool bold) {
    const std::string& folder = WineFontFolder();
    FaceFile* f = Open(folder + (bold ? "/tahomabd.ttf" : "/tahoma.ttf"), 0);
    if (!f && bold) f = Open(folder + "/tahoma.ttf", 0);
    return f;
  }

  FaceFile* Search(char32_t cp) {
    if (!config_) return nullptr;
    FcPattern* p = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(p, FC_CHARSET, cs);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    // Returns the candidates best first and untrimmed; the loop takes the first that passes all
    // tests. The set is ours to destroy, while the strings and character sets read from its
    // patterns belong to it.
    FcFontSet* set = FcFontSort(config_, p, FcFalse, nullptr, &result);
    FcPatternDestroy(p);
    FcCharSetDestroy(cs);
    FaceFile* out = nullptr;
    for (int i = 0; set && i < set->nfont && !out; ++i) {
      FcPattern* f = set->fonts[i];
      FcCharSet* has = nullptr;
      // These values hold when a pattern does not state the property. Colour fonts are passed
      // over, as a glyph here is a single channel of coverage.
      FcBool outline = FcTrue, color = FcFalse;
      FcPatternGetBool(f, FC_OUTLINE, 0, &outline);
      FcPatternGetBool(f, FC_COLOR, 0, &color);
      if (!outline || color) continue;
      if (FcPatternGetCharSet(f, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp)) continue;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(f, FC_INDEX, 0, &index);
      FaceFile* face = Open(reinterpret_cast<const char*>(file), index);
      // The opened face has the last word: its own charmap must map the character, not just
      // fontconfig's character set.
      if (face && FT_Get_Char_Index(face->face, cp) != 0) out = face;
    }
    if (set) FcFontSetDestroy(set);
    return out;
  }

  FT_Library lib_ = nullptr;
  FcConfig* config_ = nullptr;
  // Owns every face opened so far, by path and index.
  std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> files_;
  std::unordered_map<char32_t, FaceFile*> fallback_;
  // Faces found by FallbackFor, each once, in the order they were first needed.
  std::vector<FaceFile*> used_;
};

std::string Lower(std::string s) {
  // Changes ASCII letters only; the bytes of multi-byte UTF-8 characters fall outside A to Z and
  // pass unchanged.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The face names the device's dialogs and defaults use all mean its system face.
std::string FamilyFor(const LOGFONTW& log) {
  // Reads up to the terminator, so lfFaceName must contain one.
  std::u16string_view name(log.lfFaceName, std::char_traits<char16_t>::length(log.lfFaceName));
  std::string family = Utf16ToUtf8(name);
  std::string lower = Lower(family);
  if (lower.empty() || lower == "ms shell dlg" || lower == "ms shell dlg 2" || lower == "ms sans serif" ||
      lower == "microsoft sans serif" || lower == "system")
    return "Tahoma";
  return family;
}

// Characters that take no room; when no face has them they draw as nothing rather than a box.
bool ZeroWidth(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2060 && c <= 0x2064) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// Clamping first keeps the value within int; halves round away from zero.
int Round(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9))); }

// Glyphs bigger than a large screen would only cost memory.
constexpr int kMaxPixelsPerEm = 1024;

}  // namespace

void SetWineFontFolder(std::string folder) { WineFontFolder() = std::move(folder); }

// Chooses the faces, then the pixel size, then derives the metrics. The order matters, because
// measuring a glyph near the end needs the faces and both em sizes in place.
FontFace::FontFace(const LOGFONTW& log) : log_(log) {
  Engine& e = Engine::Get();
  LONG weight = log.lfWeight == 0 ? FW_NORMAL : log.lfWeight;
  bold_ = weight >= 600;
  italic_ = log.lfItalic != 0;
  mono_ = log.lfQuality == NONANTIALIASED_QUALITY;
  std::string family = FamilyFor(log);
  // An exact family match is tried first, then DejaVu Sans, then whatever fontconfig gives for
  // sans-serif. The last is an alias, not a family name, so the name check is off for it.
  FaceFile* primary = e.Match(family, bold_, italic_, true);
  if (!primary && Lower(family) == "tahoma") primary = e.Match("DejaVu Sans", bold_, italic_, true);
  if (!primary) primary = e.Match("DejaVu Sans", bold_, italic_, true);
  if (!primary) primary = e.Match("sans-serif", bold_, italic_, false);
  if (primary) faces_.push_back(MemberFor(primary));
  // Tahoma lacks some letters of the languages; DejaVu Sans has them in the same spirit.
  if (FaceFile* dejavu = e.Match("DejaVu Sans", bold_, italic_, true); dejavu && dejavu != primary)
    faces_.push_back(MemberFor(dejavu));

  // Sizes as the device computes them from the face's Windows metrics.
  double units = 2048, winAscent = 1638, winDescent = 410, avgWidth = 0, lineGap = 0, hheaHeight = 0;
  // Zero means that the face gives no strikeout position.
  double strike = 0;
  if (primary) {
    FT_Face f = primary->face;
    units = f->units_per_EM ? f->units_per_EM : 2048;
    winAscent = f->ascender;
    // FreeType counts the descender as negative below the baseline; the metrics want a positive
    // depth.
    winDescent = -f->descender;
    lineGap = f->height - (f->ascender - f->descender);
    hheaHeight = f->ascender - f->descender;
    // The Windows ascent and descent of the OS/2 table replace the general ones, unless both are
    // zero.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
      if (os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
      }
      avgWidth = os2->xAvgCharWidth;
      strike = os2->yStrikeoutPosition;
    }
  }
  double cell = winAscent + winDescent;
  LONG h = log.lfHeight;
  // A positive height asks for the whole cell, a negative one for the em, and zero takes a
  // 12-pixel cell. With 1000 units per em and a cell of 1250, 20 gives an em of 16, -20 gives 20,
  // and 0 gives 9.6, rounded to 10.
  double em = h > 0 ? h * units / cell : h < 0 ? -static_cast<double>(h) : 12 * units / cell;
  int ppem = std::clamp(Round(em), 1, kMaxPixelsPerEm);
  // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 16 pixels become
  // 1024.
  emY_ = static_cast<long>(ppem) * 64;
  int xppem = ppem;
  // A width asks for an average character width and stretches only the horizontal size. With 2048
  // units and an average of 1024, a width of 8 gives 16 pixels per em; zero keeps the natural
  // proportions.
  if (log.lfWidth > 0 && avgWidth > 0) xppem = std::clamp(Round(log.lfWidth * units / avgWidth), 1, kMaxPixelsPerEm);
  emX_ = static_cast<long>(xppem) * 64;

  double scale = ppem / units;
  if (h > 0) {  // the cell is exactly the height asked for; glyphs keep a whole pixel size
    metrics_.tmHeight = std::min<LONG>(h, 4 * kMaxPixelsPerEm);
    metrics_.tmAscent = Round(metrics_.tmHeight * winAscent / cell);
    // The descent is the remainder, so both parts add up to the height: 20 with an ascent share of
    // 1000 in 1250 splits into 16 and 4.
    metrics_.tmDescent = metrics_.tmHeight - metrics_.tmAscent;
  } else {
    // Here the parts are rounded separately and the height is their sum, which keeps the same
    // equality.
    metrics_.tmAscent = Round(winAscent * scale);
    metrics_.tmDescent = Round(winDescent * scale);
    metrics_.tmHeight = metrics_.tmAscent + metrics_.tmDescent;
  }
  metrics_.tmInternalLeading = std::max(0, metrics_.tmHeight - ppem);
  // The cell may already contain part of the line gap, so that part is taken off. A gap of 100, a
  // cell of 1250 and a general height of 1200 leave 50 units; a negative result becomes 0.
  metrics_.tmExternalLeading = std::max(0, Round((lineGap - (cell - hheaHeight)) * scale));
  metrics_.tmWeight = weight;
  metrics_.tmItalic = log.lfItalic;
  metrics_.tmUnderlined = log.lfUnderline;
  metrics_.tmStruckOut = log.lfStrikeOut;
  // Only the family bits of the request are kept; the pitch reported is variable whatever was
  // asked for.
  metrics_.tmPitchAndFamily = static_cast<BYTE>(VARIABLE_PITCH | 0x04 /* TMPF_TRUETYPE */ | (log.lfPitchAndFamily & 0xF0));
  metrics_.tmCharSet = log.lfCharSet;
  metrics_.tmDigitizedAspectX = 96;
  metrics_.tmDigitizedAspectY = 96;
  metrics_.tmFirstChar = 0x20;
  metrics_.tmLastChar = 0xFFFC;
  metrics_.tmDefaultChar = 0x1F;
  metrics_.tmBreakChar = 0x20;
  double xscale = xppem / units;
  // Without an average in the face, the advance of a rasterised x stands in for it.
  metrics_.tmAveCharWidth = avgWidth > 0 ? std::max(1, Round(avgWidth * xscale)) : std::max(1, Get(U'x').advance);
  metrics_.tmMaxCharWidth = primary ? std::max(1, Round(primary->face->max_advance_width * xscale)) : ppem;
  if (primary) {
    // FreeType's position is negative below the baseline; it becomes a distance downward of at
    // least one pixel, so the line never touches the baseline row from above.
    underlinePos_ = std::max(1, Round(-primary->face->underline_position * scale));
    underlineThick_ = std::max(1, Round(primary->face->underline_thickness * scale));
  }
  // Without a strikeout position the line goes a third of the ascent above the baseline.
  strikePos_ = strike > 0 ? Round(strike * scale) : metrics_.tmAscent / 3;
}

FontFace::Member FontFace::MemberFor(FaceFile* f) const {
  return {f, bold_ && !f->bold, italic_ && !f->italic, bold_ && f->bold && f->thinBold};
}

// Names the face really in use, which may differ from the one requested; empty when none was
// found.
std::u16string FontFace::FaceName() const {
  if (faces_.empty()) return u"";
  return Utf8ToUtf16(faces_[0].file->family);
}

bool FontFace::Rasterise(const Member& m, unsigned index, Glyph& g) {
  FT_Face f = m.file->face;
  if (FT_Set_Char_Size(f, emX_, emY_, 72, 72) != 0) return false;
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
  if (FT_Load_Glyph(f, index, flags) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  if (m.synthBold) FT_GlyphSlot_Embolden(slot);
  // The strokes thickened as synthetic bold thickens them, keeping the face's own bold advances.
  if (m.thickenBold && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Embolden(&slot->outline, FT_MulFix(f->units_per_EM, f->size->metrics.y_scale) / 24);
  if (m.synthItalic) FT_GlyphSlot_Oblique(slot);
  if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
  ++rasterised_;
  const FT_Bitmap& b = slot->bitmap;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(b.width);
  g.height = static_cast<int>(b.rows);
  g.alpha.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < g.width; ++x) {
      std::uint8_t a = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0) : row[x];
      g.alpha[static_cast<std::size_t>(y * g.width + x)] = a;
    }
  }
  return true;
}

// A hollow box, so that a character no face has is seen, never silently dropped.
Glyph FontFace::Box() const {
  Glyph g;
  g.missing = true;
  // An em of 16 gives an advance of 10 and a box 8 wide and 12 high, with one free pixel on each
  // side. Its top equals its height, so it stands on the baseline.
  int em = static_cast<int>(emY_ / 64);
  g.advance = std::max(4, Round(em * 0.62));
  g.width = g.advance - 2;
  g.height = std::max(4, Round(em * 0.72));
  g.left = 1;
  g.top = g.height;
  g.alpha.assign(static_cast<std::size_t>(g.width * g.height), 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1) g.alpha[static_cast<std::size_t>(y * g.width + x)] = 255;
  return g;
}

void FontFace::Trim() {
  // A bound for endless streams of distinct names; the runs point into the glyphs.
  if (glyphs_.size() > 8192 || indexed_.size() > 8192 || runs_.size() > 4096 || compositeBytes_ > (4u << 20)) {
    runs_.clear();
    recentRuns_ = {};
    compositeBytes_ = 0;
    glyphs_.clear();
    indexed_.clear();
  }
}

LaidRun& FontFace::Run(std::u16string_view text) {
  const std::size_t hash = TextHash{}(text);
  RecentRun& recent = recentRuns_[hash & (recentRuns_.size() - 1)];
  if (recent.run && recent.hash == hash && *recent.text == text) return *recent.run;
  auto it = runs_.find(text);
  if (it != runs_.end()) {
    recent = {hash, &it->first, &it->second};
    return it->second;
  }
  LaidRun run;
  if (NeedsShaping(text)) {
    run.width = ShapeRun(*this, text, run.glyphs);
  } else {
    run.glyphs.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) {
      const Glyph& g = Get(c);
      run.glyphs.push_back({&g, run.width, 0, kNoFace, static_cast<unsigned>(c)});
      run.width += g.advance;
    });
  }
  return runs_.emplace(std::u16string(text), std::move(run)).first->second;
}

FontFace::~FontFace() {
  for (Member& m : faces_)
    if (m.shaper) hb_font_destroy(m.shaper);
}

std::size_t FontFace::FaceOf(char32_t cp) {
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (FT_Get_Char_Index(faces_[i].file->face, cp) != 0) return i;
  if (FaceFile* f = Engine::Get().FallbackFor(cp)) {
    faces_.push_back(MemberFor(f));
    return faces_.size() - 1;
  }
  return kNoFace;
}

std::size_t FontFace::SameFace(const FontFace& other, std::size_t face) {
  if (face >= other.faces_.size()) return kNoFace;
  FaceFile* file = other.faces_[face].file;
  for (std::size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].file == file) return i;
  faces_.push_back(MemberFor(file));
  return faces_.size() - 1;
}

const Glyph& FontFace::GetIndexed(std::size_t face, unsigned index) {
  const std::uint64_t key = (static_cast<std::uint64_t>(face) << 32) | index;
  auto it = indexed_.find(key);
  if (it != indexed_.end()) return it->second;
  Glyph g;
  if (face >= faces_.size() || !Rasterise(faces_[face], index, g)) g = Box();
  return indexed_.emplace(key, std::move(g)).first->second;
}

hb_font_t* FontFace::Shaper(std::size_t face) {
  Member& m = faces_[face];
  if (!m.shaper) {
    FaceFile& file = *m.file;
    if (!file.shaping) {
      hb_blob_t* blob = hb_blob_create_from_file(file.path.c_str());
      file.shaping = hb_face_create(blob, static_cast<unsigned>(file.index));
      hb_blob_destroy(blob);
    }
    m.shaper = hb_font_create(file.shaping);
    hb_font_set_scale(m.shaper, static_cast<int>(emX_), static_cast<int>(emY_));  // 26.6 pixels
  }
  return m.shaper;
}

std::string FontFace::FileOf(std::size_t face) const { return face < faces_.size() ? faces_[face].file->path : ""; }

// Tries the font's own faces in order, then the engine's fallback, and caches whatever comes out.
// DrawRun keeps the returned references across further calls, so adding a glyph must not move the
// stored ones.
const Glyph& FontFace::Get(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  bool done = false;
  for (const Member& m : faces_) {
    // Index 0 is the missing glyph, so the next face is tried.
    unsigned index = FT_Get_Char_Index(m.file->face, cp);
    if (index != 0 && Rasterise(m, index, g)) {
      done = true;
      break;
    }
  }
  if (!done) {
    if (FaceFile* f = Engine::Get().FallbackFor(cp)) {
      Member m = MemberFor(f);
      // The fallback joins this font's faces, and later characters try it before the engine is
      // asked again.
      faces_.push_back(m);
      done = Rasterise(m, FT_Get_Char_Index(f->face, cp), g);
    }
  }
  // The empty glyph or the box is cached like any other, so the search is not repeated.
  if (!done) g = ZeroWidth(cp) ? Glyph{} : Box();
  return glyphs_.emplace(cp, std::move(g)).first->second;
}

namespace {
std::string FontKey(const LOGFONTW& l) {
  // The mapped family goes into the key, so System and MS Shell Dlg share one entry with Tahoma.
  std::string k = Lower(FamilyFor(l));
  LONG weight = l.lfWeight == 0 ? FW_NORMAL : l.lfWeight;
  // The escapement is left out because DrawRun applies it. The exact weight stands beside the bold
  // flag since tmWeight reports it.
  k += '|' + std::to_string(l.lfHeight) + '|' + std::to_string(l.lfWidth) + '|' + std::to_string(weight >= 600) + '|' +
       std::to_string(l.lfItalic != 0) + '|' + std::to_string(l.lfQuality == NONANTIALIASED_QUALITY) + '|' +
       std::to_string(l.lfUnderline != 0) + '|' + std::to_string(l.lfStrikeOut != 0) + '|' + std::to_string(weight);
  return k;
}
}  // namespace

std::shared_ptr<FontFace> RealiseFont(const LOGFONTW& log) {
  // The map itself is never deleted, so the fonts it holds are not destroyed at exit.
  static auto* cache = new std::map<std::string, std::shared_ptr<FontFace>>;
  std::string key = FontKey(log);
  auto it = cache->find(key);
  if (it != cache->end()) return it->second;
  // Past 64 entries, fonts that only the cache still holds are dropped. Those in use stay, so the
  // cache can remain larger.
  if (cache->size() > 64)
    std::erase_if(*cache, [](const auto& kv) { return kv.second.use_count() == 1; });
  auto f = std::make_shared<FontFace>(log);
  cache->emplace(key, f);
  return f;
}

// Realises the font on first use and keeps it in the font object; the reference is good while that
// object holds the face.
FontFace& DcFont(DcObject& dc) {
  FontObject& font = *dc.st.font;
  if (!font.face) font.face = RealiseFont(font.log);
  return *font.face;
}

int RunWidth(FontFace& font, std::u16string_view text) { return font.Run(text).width; }

void FindInk(LaidRun& laid) {
  if (laid.inkKnown) return;
  laid.inkKnown = true;
  bool any = false;
  for (const PlacedGlyph& p : laid.glyphs) {
    const Glyph& g = *p.glyph;
    if (g.width == 0 || g.height == 0) continue;
    const int l = p.x + g.left, t = -p.rise - g.top;
    laid.inkLeft = any ? std::min(laid.inkLeft, l) : l;
    laid.inkTop = any ? std::min(laid.inkTop, t) : t;
    laid.inkRight = any ? std::max(laid.inkRight, l + g.width) : l + g.width;
    laid.inkBottom = any ? std::max(laid.inkBottom, t + g.height) : t + g.height;
    any = true;
  }
}

namespace {

// Text space: u along the baseline, v down across it, both from the reference point. The quadrant
// of the escapement turns it onto the surface; 900 reads upward.
struct Orientation {
  // Number of quarter turns counter-clockwise, 0 to 3.
  int quadrant = 0;
  int X = 0, Y = 0;
  void Map(int u, int v, int& x, int& y) const {
    // Maps pixels, not corners, hence the -1 on reversed axes: a pixel that began at 0 and is
    // turned round ends at 0. With X = 100, Y = 50 and quadrant 1, (0, 0) lands on (100, 49) and
    // (1, 0) on (100, 48).
    switch (quadrant) {
      case 1: x = X + v; y = Y - u - 1; break;
      case 2: x = X - u - 1; y = Y - v - 1; break;
      case 3: x = X - v - 1; y = Y + u; break;
      default: x = X + u; y = Y + v; break;
    }
  }
  RECT MapRect(int u0, int v0, int u1, int v1) const {
    int ax, ay, bx, by;
    // Maps the first and last pixel, then adds 1 to get exclusive edges again. At X = 100, Y = 50
    // in quadrant 1, {0, 0, 10, 4} becomes {100, 40, 104, 50}. The rectangle must not be empty.
    Map(u0, v0, ax, ay);
    Map(u1 - 1, v1 - 1, bx, by);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
  }
};

// Text colour over the target by coverage a: each channel (d (255 - a) + t a) / 255, rounded, with
// red and blue in one word.
inline std::uint32_t Blend(std::uint32_t d, std::uint32_t t, unsigned a) {
  unsigned na = 255 - a;
  // Red and blue lie 16 bits apart, and 255 * 255 + 128 = 65153 still fits in 16 bits, so blue
  // never carries into red.
  std::uint32_t rb = (d & 0xFF00FF) * na + (t & 0xFF00FF) * a + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  std::uint32_t g = ((d >> 8) & 0xFF) * na + ((t >> 8) & 0xFF) * a + 128;
  // Adding the high byte before the shift divides by 255 without a division: 255 over 0 at
  // coverage 128 gives 32768, then 32896 >> 8 = 128. Coverage 0 and 255 return the target and the
  // text colour exactly.
  g = (g + (g >> 8)) >> 8;
  return rb | (g << 8);
}

bool Inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Blends the glyphs of a run into rows of pixels, the pen origin at (x0, y0) with the baseline.
template <typename RowOf>
void BlendGlyphs(const std::vector<PlacedGlyph>& run, int x0, int baseline, std::uint32_t textPixel, RowOf rowOf) {
  for (const PlacedGlyph& p : run) {
    const Glyph& g = *p.glyph;
    const int gu = x0 + p.x + g.left, gv = baseline - p.rise - g.top;
    for (int j = 0; j < g.height; ++j) {
      const std::uint8_t* a = g.alpha.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.width);
      std::uint32_t* row = rowOf(gv + j) + gu;
      for (int i = 0; i < g.width; ++i)
        if (a[i]) row[i] = a[i] == 255 ? textPixel : Blend(row[i], textPixel, a[i]);
    }
  }
}

// A run on a plain background, whole inside one clip rectangle or cut by the only one, is a copy
// of the pixels it left there the last time: a check and a copy of its ink box (of the part that
// shows) rather than a blend of every glyph. A blended pixel depends on its own background only,
// so the part that shows need be plain and no more.
bool DrawComposited(DcObject& dc, FontFace& font, LaidRun& laid, int x, int baseline, std::uint32_t textPixel) {
  Surface& s = *dc.surface();
  FindInk(laid);
  const int w = laid.inkRight - laid.inkLeft, h = laid.inkBottom - laid.inkTop;
  if (w <= 0 || h <= 0) return true;  // nothing to draw
  const RECT box{x + laid.inkLeft, baseline + laid.inkTop, x + laid.inkRight, baseline + laid.inkBottom};
  RECT shown = box;
  if (std::none_of(dc.effective.begin(), dc.effective.end(), [&](const RECT& c) { return Inside(c, box); })) {
    if (dc.effective.size() != 1) return false;
    if (!IntersectRect(&shown, &box, &dc.effective.front())) return true;  // nothing shows
  }
  const int sw = shown.right - shown.left;
  const std::size_t rowBytes = static_cast<std::size_t>(sw) * sizeof(std::uint32_t);
  const std::uint32_t* first = s.Row(shown.top) + shown.left;
  const std::uint32_t back = first[0];
  // The first row is plain when each pixel equals the next (one comparison of the row with itself
  // a pixel on), every other row when it equals the first.
  if (sw > 1 && std::memcmp(first, first + 1, rowBytes - sizeof(std::uint32_t)) != 0) return false;
  for (int y = shown.top + 1; y < shown.bottom; ++y)
    if (std::memcmp(s.Row(y) + shown.left, first, rowBytes) != 0) return false;
  auto it = std::find_if(laid.composites.begin(), laid.composites.end(),
                         [&](const LaidRun::Composite& c) { return c.text == textPixel && c.back == back; });
  if (it == laid.composites.end()) {
    if (laid.composites.size() >= 2) laid.composites.erase(laid.composites.begin());
    LaidRun::Composite c{textPixel, back, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), back)};
    BlendGlyphs(laid.glyphs, -laid.inkLeft, -laid.inkTop, textPixel,
                [&](int y) { return c.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); });
    font.Kept(c.pixels.size() * sizeof(std::uint32_t));
    laid.composites.push_back(std::move(c));
    it = laid.composites.end() - 1;
  }
  const std::uint32_t* from = it->pixels.data() + static_cast<std::size_t>(shown.top - box.top) * static_cast<std::size_t>(w) +
                             (shown.left - box.left);
  for (int y = shown.top; y < shown.bottom; ++y, from += w) std::memcpy(s.Row(y) + shown.left, from, rowBytes);
  return true;
}

// Draws placed glyphs `width` wide: the laid-out run `laid` (which may be copied from its
// composite) or glyphs at explicit advances.
void DrawPlaced(DcObject& dc, FontFace& font, int x, int y, UINT options, const RECT* rect, LaidRun* laid,
                const std::vector<PlacedGlyph>& run, int width) {
  Surface* s = dc.surface();
  const TEXTMETRICW& tm = font.Metrics();
  UINT align = dc.st.textAlign;
  POINT ref{x, y};
  if (align & TA_UPDATECP) ref = dc.st.position;
  int u0 = 0, v0 = 0;
  switch (align & TA_CENTER) {
    case TA_CENTER: u0 = -width / 2; break;
    case TA_RIGHT: u0 = -width; break;
    default: break;
  }
  if ((align & TA_BASELINE) == TA_BASELINE) v0 = -tm.tmAscent;
  else if (align & TA_BOTTOM) v0 = -tm.tmHeight;

  Orientation o;
  // Rotation is the font object's own; realised fonts (and their glyphs) are shared across angles.
  long esc = ((dc.st.font->log.lfEscapement % 3600) + 3600) % 3600;
  o.quadrant = static_cast<int>(((esc + 450) / 900) % 4);
  o.X = dc.sx(ref.x);
  o.Y = dc.sy(ref.y);

  std::uint32_t textPixel = SurfacePixel(*s, dc.st.textColor);
  std::uint32_t bkPixel = SurfacePixel(*s, dc.st.bkColor);

  // ETO_CLIPPED narrows the clip to the rectangle for this call only.
  bool clipped = (options & ETO_CLIPPED) && rect;
  RECT surfaceRect{};
  if (rect) {
    surfaceRect = *rect;
    OffsetRect(&surfaceRect, dc.sx(0), dc.sy(0));
  }
  std::optional<ClipNarrowing> narrowed;
  if (clipped) narrowed.emplace(dc, surfaceRect);
  if ((options & ETO_OPAQUE) && rect) FillSolid(dc, surfaceRect, bkPixel);
  if (dc.st.bkMode == OPAQUE && width > 0) FillSolid(dc, o.MapRect(u0, v0, u0 + width, v0 + tm.tmHeight), bkPixel);

  int baseline = v0 + tm.tmAscent;
  // On a surface of several pixels a unit the run keeps its units' layout, and each glyph is drawn
  // from the font at that many times its size, at its place in pixels: sharper, never wider apart.
  const int k = dc.scale();
  std::shared_ptr<FontFace> enlarged;
  if (k > 1) {
    LOGFONTW big = font.Log();
    big.lfHeight = (big.lfHeight ? big.lfHeight : tm.tmHeight) * k;
    big.lfWidth *= k;
    enlarged = RealiseFont(big);
    enlarged->Trim();
  }
  Orientation po = o;
  po.X *= k;
  po.Y *= k;
  std::vector<RECT> scaled;
  const std::vector<RECT>& clip = PixelClip(dc, scaled);
  auto inClip = [&](int px, int py) {
    for (const RECT& c : clip)
      if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) return true;
    return false;
  };
  const bool composited = laid && k == 1 && o.quadrant == 0 && !s->IsMonochrome() &&
                          DrawComposited(dc, font, *laid, o.X + u0, o.Y + baseline, textPixel);
  static const std::vector<PlacedGlyph> kNone;
  for (const PlacedGlyph& p : composited ? kNone : run) {
    const Glyph& g = !enlarged                      ? *p.glyph
                     : p.face == FontFace::kNoFace ? enlarged->Get(static_cast<char32_t>(p.index))
                                                   : enlarged->GetIndexed(enlarged->SameFace(font, p.face), p.index);
    if (g.width == 0 || g.height == 0) continue;
    int gu = (u0 + p.x) * k + g.left, gv = (baseline - p.rise) * k - g.top;
    RECT box = po.MapRect(gu, gv, gu + g.width, gv + g.height);
    bool whole = false;
    for (const RECT& c : clip)
      if (Inside(c, box)) whole = true;
    if (whole && o.quadrant == 0 && !s->IsMonochrome()) {  // the common case: straight rows
      for (int j = 0; j < g.height; ++j) {
        const std::uint8_t* a = g.alpha.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.width);
        std::uint32_t* row = s->Row(po.Y + gv + j) + (po.X + gu);
        for (int i = 0; i < g.width; ++i)
          if (a[i]) row[i] = a[i] == 255 ? textPixel : Blend(row[i], textPixel, a[i]);
      }
      continue;
    }
    for (int j = 0; j < g.height; ++j) {
      const std::uint8_t* a = g.alpha.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(g.width);
      for (int i = 0; i < g.width; ++i) {
        if (!a[i]) continue;
        int px, py;
        po.Map(gu + i, gv + j, px, py);
        if (!whole && !inClip(px, py)) continue;
        std::uint32_t& d = s->At(px, py);
        d = s->IsMonochrome() ? (a[i] >= 128 ? textPixel : d) : Blend(d, textPixel, a[i]);
      }
    }
  }
  auto line = [&](int v, int thickness) {
    if (width > 0) FillSolid(dc, o.MapRect(u0, v, u0 + width, v + thickness), textPixel);
  };
  if (font.Log().lfUnderline) line(baseline + font.UnderlinePosition() - (font.UnderlineThickness() - 1) / 2, font.UnderlineThickness());
  if (font.Log().lfStrikeOut) line(baseline - font.StrikeoutPosition(), font.UnderlineThickness());

  narrowed.reset();
  if (align & TA_UPDATECP) {
    static constexpr int kDir[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    int sign = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -1 : 1;
    dc.Change().position = {ref.x + sign * kDir[o.quadrant][0] * width, ref.y + sign * kDir[o.quadrant][1] * width};
  }
}

}  // namespace

void DrawRun(DcObject& dc, FontFace& font, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
             const int* dx) {
  if (!dc.surface()) return;
  font.Trim();  // before the run takes pointers to cached glyphs
  if (!dx) {
    LaidRun& laid = font.Run(text);
    DrawPlaced(dc, font, x, y, options, rect, &laid, laid.glyphs, laid.width);
    return;
  }
  // Explicit advances place one glyph per code point.
  std::vector<PlacedGlyph> spaced;
  spaced.reserve(text.size());
  int width = 0;
  std::size_t unit = 0;
  ForEachCodePoint(text, [&](char32_t c) {
    spaced.push_back({&font.Get(c), width, 0, FontFace::kNoFace, static_cast<unsigned>(c)});
    std::size_t units = c >= 0x10000 ? 2 : 1;
    for (std::size_t k = 0; k < units && unit + k < text.size(); ++k) width += dx[unit + k];
    unit += units;
  });
  DrawPlaced(dc, font, x, y, options, rect, nullptr, spaced, width);
}

void DrawLaidRun(DcObject& dc, FontFace& font, int x, int y, LaidRun& laid) {
  Surface* s = dc.surface();
  if (!s) return;
  // What a list's cells and most labels are: a run placed by its top-left corner, upright, on a
  // transparent background, nothing drawn under or through it, one pixel a unit. It is the copy of
  // its composite when its ground is plain, with none of the general path's set-up; else the
  // general path blends it (the composite was tried already).
  const DcState& st = dc.st;
  const long esc = ((st.font->log.lfEscapement % 3600) + 3600) % 3600;
  const bool plainCase = s->Scale() == 1 && !s->IsMonochrome() && (esc + 450) / 900 % 4 == 0 &&
                         !(st.textAlign & (TA_UPDATECP | TA_CENTER | TA_BASELINE)) && st.bkMode != OPAQUE &&
                         !font.Log().lfUnderline && !font.Log().lfStrikeOut;
  if (!plainCase) return DrawPlaced(dc, font, x, y, 0, nullptr, &laid, laid.glyphs, laid.width);
  if (DrawComposited(dc, font, laid, dc.sx(x), dc.sy(y) + font.Metrics().tmAscent, SurfacePixel(*s, st.textColor))) return;
  DrawPlaced(dc, font, x, y, 0, nullptr, nullptr, laid.glyphs, laid.width);
}

}  // namespace gfx

using namespace gfx;

namespace {
std::u16string_view View(LPCWSTR text, int count) {
  if (!text) return {};
  // A negative count means that the text ends at its terminator.
  if (count < 0) return {text, WideLength(text)};
  return {text, static_cast<std::size_t>(count)};
}
}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (!text && count > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (count == 0) {
    // No text: only the opaque rectangle shows (how controls fill with a colour), and no font is
    // needed for it.
    if ((options & ETO_OPAQUE) && rect && dc->surface()) {
      RECT r = *rect;
      OffsetRect(&r, dc->sx(0), dc->sy(0));
      FillSolid(*dc, r, SurfacePixel(*dc->surface(), dc->st.bkColor));
    }
    return TRUE;
  }
  DrawRun(*dc, DcFont(*dc), x, y, options, rect, View(text, static_cast<int>(count)), dx);
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCWSTR text, int count) {
  // Refused before the cast, which would turn a negative count into a huge one.
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  auto dc = LookupDC(hdc);
  if (!dc || !size || count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontFace& f = DcFont(*dc);
  size->cx = RunWidth(f, View(text, count));
  // The height is the font's cell, not the ink, so an empty text still has a height. Rotation
  // plays no part in either extent.
  size->cy = f.Metrics().tmHeight;
  return TRUE;
}

BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  auto dc = LookupDC(hdc);
  if (!dc || count < 0 || (!text && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FontFace& f = DcFont(*dc);
  std::u16string_view t = View(text, count);
  int pen = 0, fits = 0;
  bool stopped = false;
  std::size_t unit = 0;
  ForEachCodePoint(t, [&](char32_t c) {
    pen += f.Get(c).advance;
    std::size_t units = c >= 0x10000 ? 2 : 1;
    // Both units of a surrogate pair get the extent after the whole character. Entries are written
    // past the fitting part too, so dx needs room for count values.
    for (std::size_t k = 0; k < units && unit + k < t.size(); ++k)
      if (dx) dx[unit + k] = pen;
    // Only leading characters count, and a pair counts whole or not at all. Advances of 6, 6 and 6
    // with a limit of 13 give a fit of 2, extents 6, 12 and 18, and a total width of 18.
    if (!stopped && pen <= maxExtent) fits += static_cast<int>(units);
    else stopped = true;
    unit += units;
  });
  if (fit) *fit = fits;
  if (size) *size = {pen, f.Metrics().tmHeight};
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* metrics) {
  auto dc = LookupDC(hdc);
  if (!dc || !metrics) return FALSE;
  *metrics = DcFont(*dc).Metrics();
  return TRUE;
}

int GetTextFace(HDC hdc, int count, LPWSTR name) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  std::u16string face = DcFont(*dc).FaceName();
  // Without a buffer the result is the room needed, terminator included; with one it leaves the
  // terminator out. For Tahoma that is 7 without a buffer, and 3 with a count of 4.
  if (!name) return static_cast<int>(face.size()) + 1;
  if (count <= 0) return 0;
  WideCopy(name, static_cast<std::size_t>(count), face);
  return static_cast<int>(std::min<std::size_t>(face.size(), static_cast<std::size_t>(count) - 1));
}
