// rcc: compiles a resource script (the usual .rc syntax) into a C++ source file holding the
// resources as constant data, for platform/kernel/resources.h. Runs at build time.
//
//   rcc SCRIPT OUTPUT.cpp SYMBOL [DEPFILE]
//
// Understood: #include and #define (numbers and simple expressions), #pragma and other directives
// (ignored), LANGUAGE (ignored), STRINGTABLE, and "id TYPE file" for BITMAP, WAVE and RCDATA.
// Statement types with their own syntax (DIALOG, MENU) are compiled by the handlers in
// rcc_statements.cpp.
#include "rcc.h"

#include "platform/base/ustring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace rcc {

[[noreturn]] void Fail(const Lexer& lx, const std::string& message) {
  std::cerr << lx.file << ":" << lx.line << ": error: " << message << "\n";
  std::exit(1);
}

std::string ReadFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- lexer ------------------------------------------------------------------------------------

bool Lexer::AtEnd() {
  SkipSpace();
  return pos >= text.size();
}

void Lexer::SkipSpace() {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\n') {
      ++line;
      ++pos;
      lineStart = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++pos;
    } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      pos += 2;
      while (pos + 1 < text.size() && !(text[pos] == '*' && text[pos + 1] == '/')) {
        if (text[pos] == '\n') ++line;
        ++pos;
      }
      pos += 2;
    } else if (c == '#' && lineStart) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      directives.push_back({text.substr(pos, end - pos), line});
      pos = end;
    } else {
      lineStart = false;
      return;
    }
  }
}

Token Lexer::Next() {
  if (peeked) {
    peeked = false;
    return peekToken;
  }
  SkipSpace();
  Token t;
  t.line = line;
  if (pos >= text.size()) return t;
  const char c = text[pos];
  if (c == '"') {
    t.kind = Token::String;
    ++pos;
    std::string raw;
    std::string bytes;  // the literal's UTF-8 text, for file names
    while (true) {
      if (pos >= text.size()) Fail(*this, "unterminated string");
      const char d = text[pos++];
      if (d == '"') {
        if (pos < text.size() && text[pos] == '"') {  // "" is one quote
          raw.push_back('"');
          ++pos;
          continue;
        }
        break;
      }
      if (d == '\n') Fail(*this, "newline in string");
      if (d == '\\' && pos < text.size()) {
        const char e = text[pos++];
        switch (e) {
          case 'n': raw.push_back('\n'); break;
          case 't': raw.push_back('\t'); break;
          case 'r': raw.push_back('\r'); break;
          case 'a': raw.push_back('\b'); break;
          case '\\': raw.push_back('\\'); break;
          case '"': raw.push_back('"'); break;
          case '0': raw.push_back('\0'); break;
          case 'x': {
            unsigned v = 0;
            int n = 0;
            while (n < 4 && pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos]))) {
              const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
              v = v * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
              ++pos;
              ++n;
            }
            t.text += Utf8ToUtf16(raw);
            raw.clear();
            t.text.push_back(static_cast<char16_t>(v));
            break;
          }
          default: raw.push_back('\\'); raw.push_back(e); break;
        }
        continue;
      }
      raw.push_back(d);
      bytes.push_back(d);
    }
    t.text += Utf8ToUtf16(raw);
    t.raw = bytes;
    return t;
  }
  if (std::isdigit(static_cast<unsigned char>(c))) {
    t.kind = Token::Number;
    std::size_t end = pos;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    std::string s = text.substr(pos, end - pos);
    pos = end;
    while (!s.empty() && (s.back() == 'L' || s.back() == 'l' || s.back() == 'U' || s.back() == 'u')) s.pop_back();
    t.raw = s;
    t.number = static_cast<long long>(std::stoll(s, nullptr, 0));
    return t;
  }
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    t.kind = Token::Word;
    std::size_t end = pos;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    t.raw = text.substr(pos, end - pos);
    pos = end;
    return t;
  }
  t.kind = Token::Punct;
  t.raw = std::string(1, c);
  ++pos;
  return t;
}

Token Lexer::Peek() {
  if (!peeked) {
    peekToken = Next();
    peeked = true;
  }
  return peekToken;
}

// ---- script -----------------------------------------------------------------------------------

Script::Script(std::filesystem::path scriptPath) : path(std::move(scriptPath)) {}

bool IsKeyword(const Token& t, const char* word) {
  if (t.kind != Token::Word) return false;
  std::string a = t.raw;
  std::string b = word;
  std::transform(a.begin(), a.end(), a.begin(), ::toupper);
  return a == b;
}

void Script::Define(const std::string& name, long long value) { defines[name] = value; }

// Directives seen by the lexer: #define NAME expr, and #include of a header whose #defines count.
void Script::RunDirectives(Lexer& lx) {
  for (const auto& d : lx.directives) {
    std::istringstream in(d.text.substr(1));
    std::string word;
    in >> word;
    if (word == "define") {
      std::string name;
      in >> name;
      std::string rest;
      std::getline(in, rest);
      Lexer sub{rest, lx.file, d.line};
      if (!sub.AtEnd()) Define(name, Expression(sub));
    } else if (word == "include") {
      std::string file;
      std::getline(in, file);
      const auto a = file.find_first_of("\"<");
      const auto b = file.find_last_of("\">");
      if (a == std::string::npos || b == std::string::npos || b <= a) continue;
      const auto inc = path.parent_path() / file.substr(a + 1, b - a - 1);
      bool ok = false;
      const std::string text = ReadFile(inc, ok);
      if (!ok) continue;  // system headers of other compilers: nothing of ours in them
      dependencies.push_back(inc);
      Lexer hl{text, inc.string(), 1};
      while (!hl.AtEnd()) hl.Next();
      RunDirectives(hl);
    }
  }
  lx.directives.clear();
}

long long Script::Primary(Lexer& lx) {
  RunDirectives(lx);
  Token t = lx.Next();
  if (t.kind == Token::Number) return t.number;
  if (t.kind == Token::Word) {
    auto it = defines.find(t.raw);
    if (it == defines.end()) Fail(lx, "unknown name " + t.raw);
    return it->second;
  }
  if (t.raw == "(") {
    const long long v = Expression(lx);
    if (lx.Next().raw != ")") Fail(lx, "expected )");
    return v;
  }
  if (t.raw == "-") return -Primary(lx);
  if (t.raw == "~") return ~Primary(lx);
  if (IsKeyword(t, "NOT")) return ~Primary(lx);
  Fail(lx, "expected a number, found '" + t.raw + "'");
}

long long Script::Expression(Lexer& lx) {
  long long v = Primary(lx);
  while (true) {
    const Token t = lx.Peek();
    if (t.kind != Token::Punct || (t.raw != "|" && t.raw != "+" && t.raw != "-" && t.raw != "&")) break;
    lx.Next();
    const long long w = Primary(lx);
    if (t.raw == "|") v |= w;
    else if (t.raw == "+") v += w;
    else if (t.raw == "-") v -= w;
    else v &= w;
  }
  return v;
}

bool Script::IsNumberStart(const Token& t) const {
  return t.kind == Token::Number || (t.kind == Token::Word && defines.count(t.raw)) ||
         (t.kind == Token::Punct && (t.raw == "(" || t.raw == "-" || t.raw == "~"));
}

void ExpectBegin(Lexer& lx) {
  const Token t = lx.Next();
  if (!(IsKeyword(t, "BEGIN") || t.raw == "{")) Fail(lx, "expected BEGIN");
}

bool IsEnd(const Token& t) { return IsKeyword(t, "END") || t.raw == "}"; }

void Script::SkipOptions(Lexer& lx) {
  static const char* kOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL"};
  while (true) {
    const Token t = lx.Peek();
    bool option = false;
    for (const char* o : kOptions) option = option || IsKeyword(t, o);
    if (!option) return;
    lx.Next();
  }
}

void Script::AddResource(unsigned typeId, const std::string& typeName, unsigned id, std::vector<unsigned char> data) {
  resources.push_back({typeId, typeName, id, std::move(data)});
}

std::vector<unsigned char> Script::ReadNamedFile(Lexer& lx, const std::string& name) {
  const auto file = path.parent_path() / name;
  bool ok = false;
  const std::string bytes = ReadFile(file, ok);
  if (!ok) Fail(lx, "cannot read " + file.string());
  dependencies.push_back(file);
  return {bytes.begin(), bytes.end()};
}

void Script::ParseStringTable(Lexer& lx) {
  SkipOptions(lx);
  ExpectBegin(lx);
  while (true) {
    RunDirectives(lx);
    const Token t = lx.Peek();
    if (IsEnd(t)) {
      lx.Next();
      return;
    }
    if (t.kind == Token::End) Fail(lx, "STRINGTABLE without END");
    const long long id = Expression(lx);
    if (lx.Peek().raw == ",") lx.Next();
    const Token s = lx.Next();
    if (s.kind != Token::String) Fail(lx, "expected a string for id " + std::to_string(id));
    if (id < 0 || id > 0xFFFF) Fail(lx, "string id out of range");
    if (strings.count(static_cast<unsigned>(id))) Fail(lx, "string id " + std::to_string(id) + " given twice");
    strings[static_cast<unsigned>(id)] = s.text;
  }
}

void Script::Parse() {
  bool ok = false;
  const std::string text = ReadFile(path, ok);
  if (!ok) {
    std::cerr << path << ": cannot read\n";
    std::exit(1);
  }
  Lexer lx{text, path.string(), 1};
  while (true) {
    RunDirectives(lx);
    if (lx.AtEnd()) {
      RunDirectives(lx);
      break;
    }
    const Token t = lx.Peek();
    RunDirectives(lx);  // the #include and #define lines skipped on the way to this statement
    if (IsKeyword(t, "STRINGTABLE")) {
      lx.Next();
      ParseStringTable(lx);
      continue;
    }
    if (IsKeyword(t, "LANGUAGE")) {
      lx.Next();
      Expression(lx);
      if (lx.Peek().raw == ",") lx.Next();
      Expression(lx);
      continue;
    }
    if (!IsNumberStart(t)) Fail(lx, "expected a resource id, found '" + t.raw + "'");
    const long long id = Expression(lx);
    const Token type = lx.Next();
    if (type.kind != Token::Word) Fail(lx, "expected a resource type");
    std::string typeName = type.raw;
    std::transform(typeName.begin(), typeName.end(), typeName.begin(), ::toupper);
    if (auto handler = FindStatement(typeName)) {
      handler(*this, lx, static_cast<unsigned>(id));
      continue;
    }
    SkipOptions(lx);
    const Token file = lx.Next();
    if (file.kind != Token::String) Fail(lx, "expected a file name after " + typeName);
    auto data = ReadNamedFile(lx, file.raw);
    if (typeName == "BITMAP") {
      // Stored as the device keeps bitmaps: the file without its 14-byte file header.
      if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') Fail(lx, file.raw + " is not a BMP file");
      data.erase(data.begin(), data.begin() + 14);
      AddResource(2, "", static_cast<unsigned>(id), std::move(data));
    } else if (typeName == "RCDATA") {
      AddResource(10, "", static_cast<unsigned>(id), std::move(data));
    } else {
      AddResource(0, typeName, static_cast<unsigned>(id), std::move(data));
    }
  }
  // String blocks: block n / 16 + 1 holds entries n mod 16, each a length and its code units.
  std::map<unsigned, std::vector<const std::u16string*>> blocks;
  for (const auto& [id, s] : strings) {
    auto& b = blocks[id / 16 + 1];
    b.resize(16, nullptr);
    b[id % 16] = &s;
  }
  for (const auto& [block, entries] : blocks) {
    std::vector<unsigned char> data;
    for (const auto* s : entries) {
      const std::size_t n = s ? s->size() : 0;
      data.push_back(static_cast<unsigned char>(n & 0xFF));
      data.push_back(static_cast<unsigned char>(n >> 8));
      for (std::size_t i = 0; i < n; ++i) {
        data.push_back(static_cast<unsigned char>((*s)[i] & 0xFF));
        data.push_back(static_cast<unsigned char>((*s)[i] >> 8));
      }
    }
    AddResource(6, "", block, std::move(data));
  }
}

void Script::Write(const std::string& output, const std::string& symbol) const {
  std::ostringstream o;
  o << "// Generated by tools/rcc from " << path.filename().string() << ". Do not edit.\n";
  o << "#include \"platform/kernel/resources.h\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const auto& r = resources[i];
    o << "alignas(4) const BYTE r" << i << "[] = {";
    for (std::size_t k = 0; k < r.data.size(); ++k) {
      if (k % 24 == 0) o << "\n ";
      o << static_cast<unsigned>(r.data[k]) << ",";
    }
    if (r.data.empty()) o << "0";
    o << "\n};\n";
  }
  o << "const RESOURCE_ENTRY kEntries[] = {\n";
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const auto& r = resources[i];
    o << "  {" << r.typeId << ", " << (r.typeName.empty() ? "nullptr" : "\"" + r.typeName + "\"") << ", " << r.id
      << ", r" << i << ", " << r.data.size() << "},\n";
  }
  if (resources.empty()) o << "  {0, nullptr, 0, nullptr, 0},\n";
  o << "};\n}  // namespace\n\n";
  o << "extern const RESOURCE_TABLE " << symbol << ";\n";
  o << "const RESOURCE_TABLE " << symbol << "{kEntries, " << resources.size() << "};\n";
  std::ofstream out(output, std::ios::binary);
  out << o.str();
  if (!out) {
    std::cerr << output << ": cannot write\n";
    std::exit(1);
  }
}

}  // namespace rcc

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: rcc SCRIPT OUTPUT.cpp SYMBOL [DEPFILE]\n";
    return 2;
  }
  rcc::Script script{std::filesystem::absolute(argv[1])};
  script.Parse();
  script.Write(argv[2], argv[3]);
  if (argc > 4) {
    std::ofstream dep(argv[4]);
    // The script itself is listed too: a depfile with no prerequisites is dropped by CMake's
    // depfile transform, and ninja then finds it missing and compiles the script at every build.
    dep << argv[2] << ": " << std::filesystem::absolute(argv[1]).string();
    for (const auto& d : script.dependencies) dep << " \\\n  " << std::filesystem::absolute(d).string();
    dep << "\n";
  }
  return 0;
}
