// The resource compiler's pieces, shared by the statement handlers.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rcc {

struct Token {
  enum Kind { End, Number, String, Word, Punct } kind = End;
  std::string raw;        // a word, a punctuation mark, a number's text, a string's text (bytes)
  std::u16string text;    // a string's text as UTF-16
  long long number = 0;
  int line = 0;
};

struct Directive {
  std::string text;
  int line;
};

struct Lexer {
  Lexer(std::string t, std::string f, int l) : text(std::move(t)), file(std::move(f)), line(l) {}
  std::string text;
  std::string file;
  int line = 1;
  std::size_t pos = 0;
  bool lineStart = true;
  bool peeked = false;
  Token peekToken;
  std::vector<Directive> directives;

  Token Next();
  Token Peek();
  bool AtEnd();
  void SkipSpace();
};

[[noreturn]] void Fail(const Lexer& lx, const std::string& message);
bool IsKeyword(const Token& t, const char* word);
void ExpectBegin(Lexer& lx);
bool IsEnd(const Token& t);

struct Resource {
  unsigned typeId;
  std::string typeName;
  unsigned id;
  std::vector<unsigned char> data;
};

struct Script {
  explicit Script(std::filesystem::path scriptPath);

  std::filesystem::path path;
  std::map<std::string, long long> defines;
  std::map<unsigned, std::u16string> strings;
  std::vector<Resource> resources;
  std::vector<std::filesystem::path> dependencies;

  void Parse();
  void Write(const std::string& output, const std::string& symbol) const;

  void Define(const std::string& name, long long value);
  void RunDirectives(Lexer& lx);
  long long Expression(Lexer& lx);
  long long Primary(Lexer& lx);
  bool IsNumberStart(const Token& t) const;
  void SkipOptions(Lexer& lx);
  void AddResource(unsigned typeId, const std::string& typeName, unsigned id, std::vector<unsigned char> data);
  std::vector<unsigned char> ReadNamedFile(Lexer& lx, const std::string& name);
  void ParseStringTable(Lexer& lx);
};

// A statement with a syntax of its own ("id DIALOG ..."), called after its id and type word.
using StatementHandler = std::function<void(Script&, Lexer&, unsigned id)>;
StatementHandler FindStatement(const std::string& upperTypeName);

}  // namespace rcc
