// DrawText: text laid out in a rectangle, with alignment, line and word breaks, tabs and prefixes.
#include <algorithm>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"
#include "platform/gfx/gdi_impl.h"
#include "platform/gfx/text_engine.h"

using namespace gfx;

namespace {

// Lays out text in a rectangle, then measures or draws it. DrawText first removes the & prefixes,
// then splits the text into lines, wraps them if asked and shortens them with dots; each step
// hands on Line values whose underline positions are recalculated to match the changed text.
// Layout holds the font and tab width and serves both the measuring and the drawing, so the two
// agree on where tabs and underlines fall. With DT_CALCRECT the work ends before the DC is
// touched; otherwise its clip and text alignment are changed for the drawing and put back
// afterwards.
struct Line {
  std::u16string text;
  std::vector<std::size_t> underlined;  // positions of prefixed characters in text
};

class Layout {
 public:
  Layout(FontFace& font, UINT format) : font_(font), format_(format) {
    // With DT_TABSTOP, bits 8 to 15 of the format give the tab width in average characters; 4 with
    // an average of 6 pixels makes stops 24 pixels apart. Zero falls back to 8.
    int chars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    if (chars <= 0) chars = 8;
    // At least 1, because tab_ is a divisor in Width and Draw.
    tab_ = std::max(1, chars * font.Metrics().tmAveCharWidth);
  }

  FontFace& Font() const { return font_; }
  bool ExpandsTabs() const { return (format_ & DT_EXPANDTABS) != 0; }

  // Width of text[0, n) starting at pen 0, tabs to their stops.
  int Width(std::u16string_view text) const {
    int pen = 0;
    std::size_t start = 0;
    // The loop runs one past the end so that the last run is counted like one ended by a tab.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || (ExpandsTabs() && text[i] == u'\t')) {
        pen += RunWidth(font_, text.substr(start, i - start));
        // Moves to the next stop, even from a position exactly on one: with stops 48 apart, pen 50
        // goes to 96, and so does pen 48.
        if (i < text.size()) pen = (pen / tab_ + 1) * tab_;
        start = i + 1;
      }
    }
    return pen;
  }

  // Draws one line with its left edge at surface-independent logical (x, y).
  void Draw(DcObject& dc, const Line& line, int x, int y) const {
    std::u16string_view text = line.text;
    int pen = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || (ExpandsTabs() && text[i] == u'\t')) {
        std::u16string_view piece = text.substr(start, i - start);
        if (!piece.empty()) DrawRun(dc, font_, x + pen, y, 0, nullptr, piece, nullptr);
        pen += RunWidth(font_, piece);
        if (i < text.size()) pen = (pen / tab_ + 1) * tab_;
        start = i + 1;
      }
    }
    const TEXTMETRICW& tm = font_.Metrics();
    for (std::size_t pos : line.underlined) {
      if (pos >= text.size()) continue;
      int from = Width(text.substr(0, pos));
      std::size_t n = (pos + 1 < text.size() && text[pos] >= 0xD800 && text[pos] <= 0xDBFF) ? 2 : 1;
      int to = Width(text.substr(0, pos + n));
      RECT r{dc.sx(x + from), dc.sy(y + tm.tmAscent + 1), dc.sx(x + to), dc.sy(y + tm.tmAscent + 2)};
      FillSolid(dc, r, SurfacePixel(*dc.surface(), dc.st.textColor));
    }
  }

 private:
  FontFace& font_;
  UINT format_;
  int tab_;
};

// Removes the & prefixes: "&&" is a literal ampersand, "&x" underlines x.
Line StripPrefixes(std::u16string_view text, bool prefixes) {
  Line out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (prefixes && text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        out.text += u'&';
        ++i;
      } else if (i + 1 < text.size()) {
        // The marked character is appended on the next pass, so the current length is its index:
        // "A&&B &Save" becomes "A&B Save" with position 4. A lone & at the end is dropped.
        out.underlined.push_back(out.text.size());
      }
      continue;
    }
    out.text += text[i];
  }
  return out;
}

// Splits at CR, LF and CR LF, keeping each underline with its line.
std::vector<Line> SplitLines(const Line& all) {
  // Starts with one line, so even empty text yields a line; a break at the very end adds an empty
  // one, which counts in the height.
  std::vector<Line> lines(1);
  auto& t = all.text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r' || t[i] == u'\n') {
      if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    Line& cur = lines.back();
    if (std::find(all.underlined.begin(), all.underlined.end(), i) != all.underlined.end())
      cur.underlined.push_back(cur.text.size());
    cur.text += t[i];
  }
  return lines;
}

// Greedy breaking at spaces; a word longer than the width stays whole on its own line.
std::vector<Line> WrapLine(const Line& line, const Layout& layout, int width) {
  std::vector<Line> out;
  const std::u16string& t = line.text;
  std::size_t start = 0;
  while (true) {
    if (layout.Width(std::u16string_view(t).substr(start)) <= width) {
      out.push_back({t.substr(start), {}});
      break;
    }
    // Longest prefix ending before a space that fits; else the first word.
    std::size_t breakAt = std::u16string::npos;
    // Tries each space in turn and stops at the first that no longer fits. If "one two" fits but
    // "one two three" does not, breakAt ends at 7 and the next line starts at 8.
    for (std::size_t i = start; i < t.size(); ++i) {
      if (t[i] != u' ') continue;
      if (layout.Width(std::u16string_view(t).substr(start, i - start)) <= width) breakAt = i;
      else break;
    }
    if (breakAt == std::u16string::npos) {
      breakAt = t.find(u' ', start);
      if (breakAt == std::u16string::npos) {
        out.push_back({t.substr(start), {}});
        break;
      }
    }
    std::size_t end = breakAt;
    while (end > start && t[end - 1] == u' ') --end;
    out.push_back({t.substr(start, end - start), {}});
    start = breakAt;
    while (start < t.size() && t[start] == u' ') ++start;
    // Spaces at the end of the text do not produce an extra empty line.
    if (start >= t.size()) break;
  }
  // Carry the underlines over to the wrapped pieces.
  std::size_t base = 0;
  for (Line& piece : out) {
    // Only spaces lie between one piece and the next, and later pieces start with another
    // character, so the search finds the piece's true start even when words repeat.
    std::size_t at = t.find(piece.text, base);
    if (at == std::u16string::npos) at = base;
    for (std::size_t u : line.underlined)
      if (u >= at && u < at + piece.text.size()) piece.underlined.push_back(u - at);
    base = at + piece.text.size();
  }
  return out;
}

void Ellipsize(Line& line, const Layout& layout, int width) {
  if (layout.Width(line.text) <= width) return;
  const std::u16string dots = u"...";
  std::u16string t = line.text;
  // The dots are measured together with the text. A high surrogate left at the end is removed with
  // its partner; if even the dots are too wide, they remain alone.
  while (!t.empty() && layout.Width(t + dots) > width) {
    t.pop_back();
    if (!t.empty() && t.back() >= 0xD800 && t.back() <= 0xDBFF) t.pop_back();
  }
  line.text = t + dots;
  // Underlines of removed characters would otherwise land under the dots.
  std::erase_if(line.underlined, [&](std::size_t u) { return u >= t.size(); });
}

// The lines of a text in a font, broken as the format says for a box `width` wide.
struct Lines {
  std::vector<Line> lines;
  int lineHeight = 0;
  int Total() const { return lineHeight * static_cast<int>(lines.size()); }
};

Lines LayOut(const Line& all, const Layout& layout, UINT format, int width) {
  const TEXTMETRICW& tm = layout.Font().Metrics();
  Lines out;
  out.lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  if (format & DT_SINGLELINE) {
    Line one;
    for (std::size_t i = 0; i < all.text.size(); ++i) {
      if (all.text[i] == u'\r' || all.text[i] == u'\n') continue;
      if (std::find(all.underlined.begin(), all.underlined.end(), i) != all.underlined.end())
        one.underlined.push_back(one.text.size());
      one.text += all.text[i];
    }
    out.lines.push_back(std::move(one));
  } else {
    for (Line& l : SplitLines(all)) {
      if (format & DT_WORDBREAK) {
        for (Line& w : WrapLine(l, layout, width)) out.lines.push_back(std::move(w));
      } else {
        out.lines.push_back(std::move(l));
      }
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& l : out.lines) Ellipsize(l, layout, width);
  return out;
}

// Where a line of width w starts in the box.
int LineLeft(const RECT& box, UINT format, int w) {
  if (format & DT_CENTER) return box.left + (box.right - box.left - w) / 2;
  if (format & DT_RIGHT) return box.right - w;
  return box.left;
}

// Whether every line is as narrow as the box and, past the first, every line is inside it. Ink a
// glyph puts past its advance (a pixel of the last letter) is the font's, as in any measured box.
bool Fits(const Lines& lines, const Layout& layout, UINT format, const RECT& box) {
  if (lines.lines.size() > 1 && lines.Total() > box.bottom - box.top) return false;
  for (const Line& l : lines.lines) {
    const int w = layout.Width(l.text);
    const int x = LineLeft(box, format, w);
    if (x < box.left || x + w > box.right) return false;
  }
  return true;
}

int Widest(const Lines& lines, const Layout& layout) {
  int widest = 0;
  for (const Line& l : lines.lines) widest = std::max(widest, layout.Width(l.text));
  return widest;
}

// Below this cell height a smaller text is no longer read; a text that fits in none is cut as it is.
constexpr LONG kSmallestFit = 7;

// A text that would be cut by its box (a translation longer than its control) is drawn in a
// smaller cell of the same font, the largest that fits; texts that fit are untouched. An ellipsis
// asks for cutting, and measuring reports the text as it is.
std::shared_ptr<FontFace> SmallerToFit(FontFace& font, const Line& all, UINT format, const RECT& box, Lines& lines) {
  if (format & (DT_CALCRECT | DT_END_ELLIPSIS)) return nullptr;
  const int width = box.right - box.left;
  if (width <= 0 || Fits(lines, Layout(font, format), format, box)) return nullptr;
  const LONG natural = font.Metrics().tmHeight;
  // The width's share is a good first guess; each step down is one pixel of cell height.
  const int widest = Widest(lines, Layout(font, format));
  LONG h = natural - 1;
  if (widest > width) h = std::min<LONG>(h, natural * width / widest + 1);
  for (; h >= kSmallestFit; --h) {
    LOGFONTW log = font.Log();
    if (log.lfWidth > 0) log.lfWidth = std::max<LONG>(1, log.lfWidth * h / natural);
    log.lfHeight = h;
    std::shared_ptr<FontFace> smaller = RealiseFont(log);
    Layout layout(*smaller, format);
    Lines candidate = LayOut(all, layout, format, width);
    if (Fits(candidate, layout, format, box)) {
      lines = std::move(candidate);
      return smaller;
    }
  }
  return nullptr;
}

// Where the lines start in the box, from the top.
int TopOf(const RECT& box, UINT format, int lineHeight, int total, int naturalTotal, bool smaller) {
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single && (format & DT_VCENTER)) return box.top + (box.bottom - box.top - lineHeight) / 2;
  if (single && (format & DT_BOTTOM)) return box.bottom - lineHeight;
  if (smaller) return box.top + std::max(0, (std::min<int>(box.bottom - box.top, naturalTotal) - total) / 2);
  return box.top;
}

// Runs `draw` in the box's clip (unless DT_NOCLIP) with lines placed by their top-left corner, and
// answers DrawText's height.
template <typename DrawLines>
int DrawInBox(DcObject& dc, const RECT& box, UINT format, int top, int total, DrawLines draw, bool inside = false) {
  std::optional<ClipNarrowing> clip;
  if (!(format & DT_NOCLIP) && !inside)
    clip.emplace(dc, RECT{dc.sx(box.left), dc.sy(box.top), dc.sx(box.right), dc.sy(box.bottom)});
  // Put back before anything can save or restore the DC: no save need copy the state for it.
  const UINT align = dc.st.textAlign;
  dc.st.textAlign = TA_LEFT | TA_TOP;
  draw();
  dc.st.textAlign = align;
  if (top != box.top) return top - box.top + total;
  return total;
}

// Whether everything the run draws at (x, top) lies inside the box, so that clipping to the box
// changes no pixel: its ink, its opaque background, no underline or strike-out, upright, on a
// surface of one pixel a unit (where the glyphs are the ones measured).
bool WithinBox(DcObject& dc, FontFace& font, LaidRun& laid, int x, int top, const RECT& box) {
  const LOGFONTW& log = dc.st.font->log;
  if (dc.scale() != 1 || log.lfEscapement != 0 || font.Log().lfUnderline || font.Log().lfStrikeOut) return false;
  const TEXTMETRICW& tm = font.Metrics();
  if (dc.st.bkMode == OPAQUE && (x < box.left || x + laid.width > box.right || top < box.top || top + tm.tmHeight > box.bottom))
    return false;
  FindInk(laid);
  if (laid.inkLeft >= laid.inkRight || laid.inkTop >= laid.inkBottom) return true;  // no ink
  const int baseline = top + tm.tmAscent;
  return x + laid.inkLeft >= box.left && x + laid.inkRight <= box.right && baseline + laid.inkTop >= box.top &&
         baseline + laid.inkBottom <= box.bottom;
}

// A single line with nothing to break, expand or strip, as wide as its box or narrower: what a
// list's cells and most labels are. It is drawn straight from the font's laid-out run, which one
// look-up finds; false leaves the text to the general layout.
bool DrawPlainLine(DcObject& dc, FontFace& font, std::u16string_view text, const RECT& box, UINT format, int& height) {
  if (!(format & DT_SINGLELINE) || (format & DT_CALCRECT)) return false;
  for (char16_t c : text)
    if (c == u'\r' || c == u'\n' || (c == u'&' && !(format & DT_NOPREFIX)) || (c == u'\t' && (format & DT_EXPANDTABS)))
      return false;
  font.Trim();  // before the run is looked up, as drawing it would
  LaidRun* run = &font.Run(text);
  const int width = box.right - box.left;
  if (run->width > width) {
    if (!(format & DT_END_ELLIPSIS)) return false;  // to be cut or made smaller
    // The shortened text, found once for the box's width as the general layout finds it, is a
    // plain line too. The runs the search lays out do not move the run (the font keeps its runs
    // in place until Trim).
    if (run->ellipsisWidth != width) {
      Line line{std::u16string(text), {}};
      Ellipsize(line, Layout(font, format), width);
      run->ellipsized = std::move(line.text);
      run->ellipsisWidth = width;
    }
    run = &font.Run(run->ellipsized);
  }
  LaidRun& laid = *run;
  const TEXTMETRICW& tm = font.Metrics();
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int top = TopOf(box, format, lineHeight, lineHeight, lineHeight, false);
  const int left = LineLeft(box, format, laid.width);
  height = DrawInBox(dc, box, format, top, lineHeight, [&] { DrawLaidRun(dc, font, left, top, laid); },
                     WithinBox(dc, font, laid, left, top, box));
  return true;
}

}  // namespace

int DrawText(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect || (!text && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view view = !text ? std::u16string_view{} : count < 0 ? std::u16string_view(text, WideLength(text))
                                                                          : std::u16string_view(text, static_cast<std::size_t>(count));
  if (view.empty()) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }
  FontFace& natural = DcFont(*dc);
  if (int height = 0; DrawPlainLine(*dc, natural, view, *rect, format, height)) return height;
  const int width = rect->right - rect->left;
  const Line all = StripPrefixes(view, !(format & DT_NOPREFIX));
  Lines lines = LayOut(all, Layout(natural, format), format, width);
  const int naturalTotal = lines.Total();
  const std::shared_ptr<FontFace> smaller = SmallerToFit(natural, all, format, *rect, lines);
  const Layout layout(smaller ? *smaller : natural, format);

  const int lineHeight = lines.lineHeight;
  const int total = lines.Total();
  const int top = TopOf(*rect, format, lineHeight, total, naturalTotal, smaller != nullptr);

  if (format & DT_CALCRECT) {
    rect->right = rect->left + Widest(lines, layout);
    rect->bottom = rect->top + total;
    return total;
  }

  return DrawInBox(*dc, *rect, format, top, total, [&] {
    int y = top;
    for (const Line& l : lines.lines) {
      layout.Draw(*dc, l, LineLeft(*rect, format, layout.Width(l.text)), y);
      y += lineHeight;
    }
  });
}
