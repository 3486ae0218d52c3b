// Resource statements with a syntax of their own: DIALOG, DIALOGEX and MENU. Each adds its
// compiled form to the script, in the standard layouts the window services read:
//
// DIALOG (type 5): DLGTEMPLATE, little-endian, WORD-aligned strings of UTF-16 code units
//   DWORD style; DWORD exStyle; WORD itemCount; short x, y, cx, cy;
//   menu (WORD 0, or 0xFFFF + WORD id); class (WORD 0, 0xFFFF + ordinal, or a string);
//   title (string); with DS_SETFONT: WORD pointSize; face (string);
//   then per control, each starting on a DWORD boundary:
//   DWORD style; DWORD exStyle; short x, y, cx, cy; WORD id;
//   class (0xFFFF + ordinal: 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x84 ScrollBar,
//   0x85 ComboBox; or a string); title (string); WORD creationDataSize (always 0 here).
// DIALOGEX (type 5): DLGTEMPLATEEX, the same fields led by WORD 1, WORD 0xFFFF, DWORD helpId,
//   exStyle before style, a font with WORD weight, BYTE italic, BYTE charset after the point
//   size, and controls of DWORD helpId, DWORD exStyle, DWORD style, short x, y, cx, cy, DWORD id.
// MENU (type 4): WORD version 0, WORD header size 0, then the items in order: a pop-up is
//   WORD flags (MF_POPUP 0x10, MF_END 0x80 on the last item of its level) and its text,
//   followed by its own items; a command is WORD flags, WORD id and its text. A separator is a
//   command with flags 0 (or MF_END), id 0 and an empty text.
//
// Dialog rules as the usual compiler has them: STYLE replaces the default
// WS_POPUP | WS_BORDER | WS_SYSMENU, CAPTION adds WS_CAPTION, FONT adds DS_SETFONT; every control
// is WS_CHILD | WS_VISIBLE plus its statement's default style; a style field ORs into those
// defaults and NOT removes bits from them. COMBOBOX is the exception: its default
// (CBS_SIMPLE | WS_TABSTOP) holds only when the statement gives no style, since the kinds of combo
// box are values of the low two bits, not bits that can be added (CBS_SIMPLE | CBS_DROPDOWN would
// make a drop-down list).
#include <algorithm>
#include <cctype>
#include <string>

#include "rcc.h"

namespace rcc {

namespace {

constexpr long long WS_POPUP = 0x80000000LL;
constexpr long long WS_CHILD = 0x40000000LL;
constexpr long long WS_VISIBLE = 0x10000000LL;
constexpr long long WS_CAPTION = 0x00C00000LL;
constexpr long long WS_BORDER = 0x00800000LL;
constexpr long long WS_SYSMENU = 0x00080000LL;
constexpr long long WS_GROUP = 0x00020000LL;
constexpr long long WS_TABSTOP = 0x00010000LL;
constexpr long long WS_VSCROLL = 0x00200000LL;
constexpr long long DS_SETFONT = 0x40;

struct Bytes {
  std::vector<unsigned char> data;
  void Word(unsigned v) {
    data.push_back(static_cast<unsigned char>(v & 0xFF));
    data.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  }
  void Dword(unsigned long long v) {
    Word(static_cast<unsigned>(v & 0xFFFF));
    Word(static_cast<unsigned>((v >> 16) & 0xFFFF));
  }
  void Byte(unsigned v) { data.push_back(static_cast<unsigned char>(v & 0xFF)); }
  void Sz(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  void Align4() {
    while (data.size() % 4) data.push_back(0);
  }
};

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

void SkipComma(Lexer& lx) {
  if (lx.Peek().raw == ",") lx.Next();
}

bool AtComma(Lexer& lx) { return lx.Peek().kind == Token::Punct && lx.Peek().raw == ","; }

long long Number(Script& script, Lexer& lx) {
  const long long v = script.Expression(lx);
  return v;
}

// Style terms: "a | b | NOT c". Starts from the defaults; NOT clears bits.
long long Style(Script& script, Lexer& lx, long long defaults) {
  long long v = defaults;
  while (true) {
    script.RunDirectives(lx);
    bool negate = false;
    if (IsKeyword(lx.Peek(), "NOT")) {
      lx.Next();
      negate = true;
    }
    const long long term = script.Primary(lx);
    if (negate) v &= ~term;
    else v |= term;
    const Token t = lx.Peek();
    if (t.kind == Token::Punct && (t.raw == "|" || t.raw == "+")) {
      lx.Next();
      continue;
    }
    return v;
  }
}

std::u16string Text(Lexer& lx, const char* what) {
  const Token t = lx.Next();
  if (t.kind != Token::String) Fail(lx, std::string("expected the text of ") + what);
  return t.text;
}

struct Control {
  std::u16string text;
  long long id = 0;
  std::u16string className;
  unsigned ordinal = 0;
  long long style = 0;
  long long exStyle = 0;
  long long x = 0, y = 0, cx = 0, cy = 0;
  long long helpId = 0;
};

unsigned OrdinalOf(const std::string& name) {
  const std::string u = Upper(name);
  if (u == "BUTTON") return 0x80;
  if (u == "EDIT") return 0x81;
  if (u == "STATIC") return 0x82;
  if (u == "LISTBOX") return 0x83;
  if (u == "SCROLLBAR") return 0x84;
  if (u == "COMBOBOX") return 0x85;
  return 0;
}

struct Kind {
  const char* word;
  unsigned ordinal;
  long long style;
  bool hasText;
  bool styleReplacesDefault = false;  // a given style stands instead of the default, not beside it
};

const Kind kKinds[] = {
    {"LTEXT", 0x82, 0x0000 | WS_GROUP, true},
    {"CTEXT", 0x82, 0x0001 | WS_GROUP, true},
    {"RTEXT", 0x82, 0x0002 | WS_GROUP, true},
    {"PUSHBUTTON", 0x80, 0x0000 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", 0x80, 0x0001 | WS_TABSTOP, true},
    {"CHECKBOX", 0x80, 0x0002 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", 0x80, 0x0003 | WS_TABSTOP, true},
    {"RADIOBUTTON", 0x80, 0x0004, true},
    {"AUTORADIOBUTTON", 0x80, 0x0009, true},
    {"STATE3", 0x80, 0x0005 | WS_TABSTOP, true},
    {"AUTO3STATE", 0x80, 0x0006 | WS_TABSTOP, true},
    {"GROUPBOX", 0x80, 0x0007, true},
    {"EDITTEXT", 0x81, 0x0000 | WS_BORDER | WS_TABSTOP, false},
    {"COMBOBOX", 0x85, 0x0001 | WS_TABSTOP, false, true},
    {"LISTBOX", 0x83, 0x0001 | WS_BORDER | WS_VSCROLL, false},
    {"SCROLLBAR", 0x84, 0x0000, false},
};

// x, y, cx, cy of a control.
void ParseRect(Script& script, Lexer& lx, Control& c) {
  c.x = Number(script, lx);
  SkipComma(lx);
  c.y = Number(script, lx);
  SkipComma(lx);
  c.cx = Number(script, lx);
  SkipComma(lx);
  c.cy = Number(script, lx);
}

// The optional ", exstyle" and, in DIALOGEX, ", helpid" that end a control line.
void ParseExtras(Script& script, Lexer& lx, Control& c, bool extended) {
  if (!AtComma(lx)) return;
  lx.Next();
  c.exStyle = Style(script, lx, 0);
  if (extended && AtComma(lx)) {
    lx.Next();
    c.helpId = Number(script, lx);
  }
}

Control ParseControl(Script& script, Lexer& lx, const Token& word, bool extended) {
  Control c;
  const std::string w = Upper(word.raw);
  if (w == "CONTROL") {
    const Token t = lx.Peek();
    if (t.kind == Token::String) {
      lx.Next();
      c.text = t.text;
    } else {
      Number(script, lx);  // an ordinal title (an icon's id): kept empty
    }
    SkipComma(lx);
    c.id = Number(script, lx);
    SkipComma(lx);
    const Token cls = lx.Next();
    if (cls.kind == Token::String) {
      c.ordinal = OrdinalOf(cls.raw);
      if (!c.ordinal) c.className = cls.text;
    } else if (cls.kind == Token::Word) {
      c.ordinal = OrdinalOf(cls.raw);
      if (!c.ordinal) c.className = std::u16string(cls.raw.begin(), cls.raw.end());
    } else {
      Fail(lx, "expected a control class");
    }
    SkipComma(lx);
    c.style = Style(script, lx, WS_CHILD | WS_VISIBLE);
    SkipComma(lx);
    ParseRect(script, lx, c);
    ParseExtras(script, lx, c, extended);
    return c;
  }
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (w == k.word) kind = &k;
  if (!kind) Fail(lx, "unknown dialog control " + word.raw);
  c.ordinal = kind->ordinal;
  if (kind->hasText) {
    c.text = Text(lx, kind->word);
    SkipComma(lx);
  }
  c.id = Number(script, lx);
  SkipComma(lx);
  ParseRect(script, lx, c);
  c.style = WS_CHILD | WS_VISIBLE | kind->style;
  if (AtComma(lx)) {
    lx.Next();
    c.style = Style(script, lx, kind->styleReplacesDefault ? WS_CHILD | WS_VISIBLE : c.style);
    ParseExtras(script, lx, c, extended);
  }
  return c;
}

void CheckShort(Lexer& lx, long long v, const char* what) {
  if (v < -32768 || v > 32767) Fail(lx, std::string(what) + " out of range");
}

void ParseDialog(Script& script, Lexer& lx, unsigned id, bool extended) {
  script.SkipOptions(lx);
  long long x = Number(script, lx);
  SkipComma(lx);
  long long y = Number(script, lx);
  SkipComma(lx);
  long long cx = Number(script, lx);
  SkipComma(lx);
  long long cy = Number(script, lx);
  long long helpId = 0;
  if (extended && AtComma(lx)) {
    lx.Next();
    helpId = Number(script, lx);
  }
  for (long long v : {x, y, cx, cy}) CheckShort(lx, v, "dialog position or size");
  long long style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  long long exStyle = 0;
  bool caption = false;
  std::u16string title;
  std::u16string className;
  long long menu = -1;
  bool font = false;
  long long pointSize = 0, weight = 0, italic = 0, charset = 1;
  std::u16string face;
  while (true) {
    script.RunDirectives(lx);
    const Token t = lx.Peek();
    if (IsKeyword(t, "BEGIN") || t.raw == "{") break;
    if (t.kind != Token::Word) Fail(lx, "expected BEGIN or a dialog option");
    lx.Next();
    const std::string w = Upper(t.raw);
    if (w == "STYLE") {
      style = Style(script, lx, 0);
    } else if (w == "EXSTYLE") {
      exStyle = Style(script, lx, 0);
    } else if (w == "CAPTION") {
      title = Text(lx, "CAPTION");
      caption = true;
    } else if (w == "CLASS") {
      className = Text(lx, "CLASS");
    } else if (w == "MENU") {
      menu = Number(script, lx);
    } else if (w == "FONT") {
      font = true;
      pointSize = Number(script, lx);
      SkipComma(lx);
      face = Text(lx, "FONT");
      if (AtComma(lx)) {
        lx.Next();
        weight = Number(script, lx);
        SkipComma(lx);
        italic = Number(script, lx);
        if (AtComma(lx)) {
          lx.Next();
          charset = Number(script, lx);
        }
      }
    } else if (w == "LANGUAGE") {
      Number(script, lx);
      SkipComma(lx);
      Number(script, lx);
    } else if (w == "CHARACTERISTICS" || w == "VERSION") {
      Number(script, lx);
    } else {
      Fail(lx, "unknown dialog option " + t.raw);
    }
  }
  if (caption) style |= WS_CAPTION;
  if (font) style |= DS_SETFONT;
  ExpectBegin(lx);
  std::vector<Control> controls;
  while (true) {
    script.RunDirectives(lx);
    const Token t = lx.Next();
    if (IsEnd(t)) break;
    if (t.kind == Token::End) Fail(lx, "DIALOG without END");
    if (t.kind != Token::Word) Fail(lx, "expected a control statement, found '" + t.raw + "'");
    Control c = ParseControl(script, lx, t, extended);
    for (long long v : {c.x, c.y, c.cx, c.cy}) CheckShort(lx, v, "control position or size");
    if (!extended && (c.id < -32768 || c.id > 0xFFFF)) Fail(lx, "control id out of range");
    controls.push_back(std::move(c));
  }
  if (controls.size() > 0xFFFF) Fail(lx, "too many controls");

  Bytes b;
  if (extended) {
    b.Word(1);
    b.Word(0xFFFF);
    b.Dword(static_cast<unsigned long long>(helpId));
    b.Dword(static_cast<unsigned long long>(exStyle));
    b.Dword(static_cast<unsigned long long>(style));
  } else {
    b.Dword(static_cast<unsigned long long>(style));
    b.Dword(static_cast<unsigned long long>(exStyle));
  }
  b.Word(static_cast<unsigned>(controls.size()));
  for (long long v : {x, y, cx, cy}) b.Word(static_cast<unsigned>(v & 0xFFFF));
  if (menu >= 0) {
    b.Word(0xFFFF);
    b.Word(static_cast<unsigned>(menu));
  } else {
    b.Word(0);
  }
  if (className.empty()) b.Word(0);
  else b.Sz(className);
  b.Sz(title);
  if (font) {
    b.Word(static_cast<unsigned>(pointSize));
    if (extended) {
      b.Word(static_cast<unsigned>(weight));
      b.Byte(static_cast<unsigned>(italic));
      b.Byte(static_cast<unsigned>(charset));
    }
    b.Sz(face);
  }
  for (const Control& c : controls) {
    b.Align4();
    if (extended) {
      b.Dword(static_cast<unsigned long long>(c.helpId));
      b.Dword(static_cast<unsigned long long>(c.exStyle));
      b.Dword(static_cast<unsigned long long>(c.style));
    } else {
      b.Dword(static_cast<unsigned long long>(c.style));
      b.Dword(static_cast<unsigned long long>(c.exStyle));
    }
    for (long long v : {c.x, c.y, c.cx, c.cy}) b.Word(static_cast<unsigned>(v & 0xFFFF));
    if (extended) b.Dword(static_cast<unsigned long long>(c.id));
    else b.Word(static_cast<unsigned>(c.id & 0xFFFF));
    if (c.ordinal) {
      b.Word(0xFFFF);
      b.Word(c.ordinal);
    } else {
      b.Sz(c.className);
    }
    b.Sz(c.text);
    b.Word(0);
  }
  script.AddResource(5, "", id, std::move(b.data));
}

// ---- MENU ----------------------------------------------------------------------------------------

constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_DISABLED = 0x0002;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_POPUP = 0x0010;
constexpr unsigned MF_MENUBARBREAK = 0x0020;
constexpr unsigned MF_MENUBREAK = 0x0040;
constexpr unsigned MF_END = 0x0080;
constexpr unsigned MF_HELP = 0x4000;

struct MenuItem {
  bool popup = false;
  unsigned flags = 0;
  unsigned id = 0;
  std::u16string text;
  std::vector<MenuItem> children;
};

unsigned MenuFlags(Lexer& lx) {
  unsigned flags = 0;
  while (AtComma(lx) || lx.Peek().kind == Token::Word) {
    if (AtComma(lx)) lx.Next();
    const Token t = lx.Peek();
    const std::string w = Upper(t.raw);
    unsigned f = 0;
    if (w == "GRAYED") f = MF_GRAYED;
    else if (w == "INACTIVE") f = MF_DISABLED;
    else if (w == "CHECKED") f = MF_CHECKED;
    else if (w == "MENUBARBREAK") f = MF_MENUBARBREAK;
    else if (w == "MENUBREAK") f = MF_MENUBREAK;
    else if (w == "HELP") f = MF_HELP;
    else return flags;  // the next statement
    lx.Next();
    flags |= f;
  }
  return flags;
}

std::vector<MenuItem> ParseMenuItems(Script& script, Lexer& lx) {
  ExpectBegin(lx);
  std::vector<MenuItem> items;
  while (true) {
    script.RunDirectives(lx);
    const Token t = lx.Next();
    if (IsEnd(t)) break;
    if (t.kind == Token::End) Fail(lx, "MENU without END");
    MenuItem item;
    if (IsKeyword(t, "POPUP")) {
      item.popup = true;
      item.text = Text(lx, "POPUP");
      item.flags = MenuFlags(lx);
      item.children = ParseMenuItems(script, lx);
    } else if (IsKeyword(t, "MENUITEM")) {
      if (IsKeyword(lx.Peek(), "SEPARATOR")) {
        lx.Next();
      } else {
        item.text = Text(lx, "MENUITEM");
        SkipComma(lx);
        const long long id = script.Expression(lx);
        if (id < 0 || id > 0xFFFF) Fail(lx, "menu id out of range");
        item.id = static_cast<unsigned>(id);
        item.flags = MenuFlags(lx);
      }
    } else {
      Fail(lx, "expected POPUP or MENUITEM, found '" + t.raw + "'");
    }
    items.push_back(std::move(item));
  }
  return items;
}

void EmitMenu(Bytes& b, const std::vector<MenuItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    const unsigned end = i + 1 == items.size() ? MF_END : 0;
    if (m.popup) {
      b.Word(m.flags | MF_POPUP | end);
      b.Sz(m.text);
      EmitMenu(b, m.children);
    } else {
      b.Word(m.flags | end);
      b.Word(m.id);
      b.Sz(m.text);
    }
  }
}

void ParseMenu(Script& script, Lexer& lx, unsigned id) {
  script.SkipOptions(lx);
  while (true) {
    script.RunDirectives(lx);
    const Token t = lx.Peek();
    if (IsKeyword(t, "LANGUAGE")) {
      lx.Next();
      Number(script, lx);
      SkipComma(lx);
      Number(script, lx);
    } else if (IsKeyword(t, "CHARACTERISTICS") || IsKeyword(t, "VERSION")) {
      lx.Next();
      Number(script, lx);
    } else {
      break;
    }
  }
  const auto items = ParseMenuItems(script, lx);
  Bytes b;
  b.Word(0);
  b.Word(0);
  EmitMenu(b, items);
  script.AddResource(4, "", id, std::move(b.data));
}

}  // namespace

StatementHandler FindStatement(const std::string& upperTypeName) {
  if (upperTypeName == "DIALOG") return [](Script& s, Lexer& lx, unsigned id) { ParseDialog(s, lx, id, false); };
  if (upperTypeName == "DIALOGEX") return [](Script& s, Lexer& lx, unsigned id) { ParseDialog(s, lx, id, true); };
  if (upperTypeName == "MENU") return [](Script& s, Lexer& lx, unsigned id) { ParseMenu(s, lx, id); };
  return nullptr;
}

}  // namespace rcc
