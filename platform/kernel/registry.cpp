#include "platform/kernel/registry.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/files.h"

namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
constexpr int kDamagedCopies = 10;
// As on the device: keys nest at most 512 levels below a root, and a key's name has at most 255
// characters. A file may claim more; such keys are damage (and would cost stack to save and free).
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyName = 255;

struct Value {
  std::u16string name;  // as first written; looked up ignoring case
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Values and children are found by their case-folded names through an index beside each list, so
// that loading and writing cost the same per entry at any size of key.
struct Key {
  std::u16string name;
  std::size_t depth = 0;  // levels below its root
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> children;
  std::unordered_map<std::u16string, std::size_t> valueIndex;  // folded name -> position in values
  std::unordered_map<std::u16string, Key*> childIndex;         // folded name -> child

  Value* FindValue(std::u16string_view n) {
    auto it = valueIndex.find(WideFoldCase(n));
    return it == valueIndex.end() ? nullptr : &values[it->second];
  }
  Value& AddValue(Value v) {
    valueIndex.emplace(WideFoldCase(v.name), values.size());
    values.push_back(std::move(v));
    return values.back();
  }
  // Removes the values whose names fold to n; false when there was none.
  bool EraseValue(std::u16string_view n) {
    const auto before = values.size();
    std::erase_if(values, [&](const Value& v) { return WideCompareNoCase(v.name, n) == 0; });
    if (values.size() == before) return false;
    valueIndex.clear();
    for (std::size_t i = 0; i < values.size(); ++i) valueIndex.emplace(WideFoldCase(values[i].name), i);
    return true;
  }
  Key* FindChild(std::u16string_view n) {
    auto it = childIndex.find(WideFoldCase(n));
    return it == childIndex.end() ? nullptr : it->second;
  }
  Key* Child(std::u16string_view n) {
    if (Key* c = FindChild(n)) return c;
    children.push_back(std::make_unique<Key>());
    children.back()->name = std::u16string(n);
    children.back()->depth = depth + 1;
    childIndex.emplace(WideFoldCase(n), children.back().get());
    return children.back().get();
  }
  void EraseChild(std::u16string_view n) {
    childIndex.erase(WideFoldCase(n));
    std::erase_if(children, [&](const std::unique_ptr<Key>& c) { return WideCompareNoCase(c->name, n) == 0; });
  }
  void Clear() {
    values.clear();
    children.clear();
    valueIndex.clear();
    childIndex.clear();
  }
};

struct OpenKey {
  Key* key;
  REGSAM sam;
};

struct Registry {
  std::mutex mutex;
  std::u16string path;
  bool loaded = false;
  bool damaged = false;
  bool dirty = false;
  // The file is there but could not be read (no permission, a read error, too large, not a file):
  // it is never replaced by what this run holds, which would be defaults.
  bool unreadable = false;
  std::string unreadableReason;
  // Why the last save failed; empty after one that succeeded.
  std::string saveProblem;
  Key machine{u"HKEY_LOCAL_MACHINE", 0, {}, {}, {}, {}};
  Key user{u"HKEY_CURRENT_USER", 0, {}, {}, {}, {}};
  std::unordered_map<std::uintptr_t, OpenKey> open;
  std::uintptr_t nextHandle = 0x1000;
};

Registry& TheRegistry() {
  static auto* r = new Registry;  // never destroyed: see clock.cpp
  return *r;
}

std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// ---- reading the file ---------------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One to eight hexadecimal digits, as dword: and hex(N): write them.
std::optional<DWORD> ParseHexNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  DWORD n = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    n = n * 16 + static_cast<DWORD>(d);
  }
  return n;
}

std::optional<std::vector<BYTE>> ParseHexList(std::string_view s) {
  std::vector<BYTE> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    const int hi = HexDigit(s[i]);
    const int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<BYTE>(hi * 16 + lo));
    if (out.size() > kMaxRegistryValueBytes) return std::nullopt;
    i += 2;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size()) {
      if (s[i] != ',') return std::nullopt;
      ++i;
    }
  }
  return out;
}

// A quoted text from position i (at the opening quote); sets i past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, std::size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      if (++i >= s.size()) return std::nullopt;
      out.push_back(s[i]);
    } else if (s[i] == '"') {
      ++i;
      return out;
    } else {
      out.push_back(s[i]);
    }
  }
  return std::nullopt;
}

std::vector<BYTE> WideBytes(const std::u16string& text) {
  std::vector<BYTE> b;
  b.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    b.push_back(static_cast<BYTE>(c & 0xFF));
    b.push_back(static_cast<BYTE>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  return b;
}

// Parses one value line ("name"=data); false when it cannot be understood.
bool ParseValueLine(std::string_view line, Value& v) {
  std::size_t i = 0;
  std::string name;
  if (line.starts_with("@=")) {
    i = 1;
  } else {
    auto q = ParseQuoted(line, i);
    if (!q) return false;
    name = *q;
  }
  if (i >= line.size() || line[i] != '=') return false;
  ++i;
  const std::string_view rest = line.substr(i);
  v.name = Utf8ToUtf16(name);
  if (rest.starts_with("\"")) {
    std::size_t j = 0;
    auto text = ParseQuoted(rest, j);
    if (!text || j != rest.size()) return false;
    v.type = REG_SZ;
    v.data = WideBytes(Utf8ToUtf16(*text));
  } else if (rest.starts_with("dword:")) {
    const auto number = ParseHexNumber(rest.substr(6));
    if (!number) return false;
    const DWORD n = *number;
    v.type = REG_DWORD;
    v.data = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 24)};
  } else if (rest.starts_with("hex")) {
    std::size_t j = 3;
    DWORD type = REG_BINARY;
    if (j < rest.size() && rest[j] == '(') {
      const std::size_t close = rest.find(')', j);
      if (close == std::string_view::npos) return false;
      const auto number = ParseHexNumber(rest.substr(j + 1, close - j - 1));
      if (!number) return false;
      type = *number;
      j = close + 1;
    }
    if (j >= rest.size() || rest[j] != ':') return false;
    auto bytes = ParseHexList(rest.substr(j + 1));
    if (!bytes) return false;
    v.type = type;
    v.data = std::move(*bytes);
  } else {
    return false;
  }
  return true;
}

// Reads what it can; every line it cannot understand marks the file damaged and is skipped.
void ParseFile(const std::string& text, Registry& r) {
  std::istringstream in(text);
  std::string raw;
  Key* current = nullptr;
  bool first = true;
  while (std::getline(in, raw)) {
    // Lines ending in a backslash continue on the next one (long hex lists).
    std::string line = raw;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    bool truncatedContinuation = false;
    while (!line.empty() && line.back() == '\\' && line.rfind("hex", 0) == std::string::npos &&
           line.find("=hex") != std::string::npos) {
      line.pop_back();
      std::string more;
      if (!std::getline(in, more)) {
        truncatedContinuation = true;
        break;
      }
      while (!more.empty() && more.back() == '\r') more.pop_back();
      const auto start = more.find_first_not_of(" \t");
      line += start == std::string::npos ? "" : more.substr(start);
      if (line.size() > kMaxRegistryValueBytes * 4) break;
    }
    if (first) {
      first = false;
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (line == kHeader) continue;
      r.damaged = true;  // no header: still read what looks like entries
    }
    if (truncatedContinuation) {
      r.damaged = true;
      continue;
    }
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';') continue;
    line.erase(0, start);
    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') {
        r.damaged = true;
        continue;
      }
      const auto parts = SplitPath(Utf8ToUtf16(line.substr(1, line.size() - 2)));
      if (parts.empty() || parts.size() - 1 > kMaxKeyDepth ||
          std::any_of(parts.begin() + 1, parts.end(), [](const std::u16string& p) { return p.size() > kMaxKeyName; })) {
        r.damaged = true;
        continue;
      }
      Key* root = WideCompareNoCase(parts[0], u"HKEY_LOCAL_MACHINE") == 0 ? &r.machine
                  : WideCompareNoCase(parts[0], u"HKEY_CURRENT_USER") == 0 ? &r.user : nullptr;
      if (!root) {
        r.damaged = true;
        continue;
      }
      current = root;
      for (std::size_t i = 1; i < parts.size(); ++i) current = current->Child(parts[i]);
      continue;
    }
    Value v;
    if (!current || !ParseValueLine(line, v) || v.data.size() > kMaxRegistryValueBytes) {
      r.damaged = true;
      continue;
    }
    if (Value* old = current->FindValue(v.name)) *old = std::move(v);
    else current->AddValue(std::move(v));
  }
}

void EnsureLoaded(Registry& r) {
  if (r.loaded) return;
  r.loaded = true;
  if (r.path.empty()) r.path = DeviceRegistry::DefaultPath();
  std::string text;
  std::string reason;
  const DWORD saved = GetLastError();
  if (ReadWholeFile(r.path, text, &reason, kMaxRegistryFileBytes)) {
    ParseFile(text, r);
  } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    r.unreadable = true;
    r.unreadableReason = reason;
    Trace("%s: cannot read %S: %s. Err: %d", "DeviceRegistry", r.path.c_str(), reason.c_str(), error);
  }
  SetLastError(saved);
}

// ---- writing the file ---------------------------------------------------------------------------

std::string Quote(const std::u16string& s) {
  std::string out = "\"";
  for (char c : Utf16ToUtf8(s)) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// A REG_SZ that reads back the same from a quoted text: terminated once, nothing a line can't hold.
std::optional<std::u16string> AsPlainText(const Value& v) {
  if (v.type != REG_SZ || v.data.size() < 2 || v.data.size() % 2 != 0) return std::nullopt;
  std::u16string s;
  for (std::size_t i = 0; i + 1 < v.data.size(); i += 2) s.push_back(static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8)));
  if (s.back() != 0) return std::nullopt;
  s.pop_back();
  for (char16_t c : s)
    if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return s;
}

void WriteValue(std::ostringstream& o, const Value& v) {
  o << (v.name.empty() ? std::string("@") : Quote(v.name)) << "=";
  if (auto text = AsPlainText(v)) {
    o << Quote(*text) << "\r\n";
    return;
  }
  if (v.type == REG_DWORD && v.data.size() == 4) {
    char buf[16];
    const DWORD n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    o << buf << "\r\n";
    return;
  }
  std::string head = v.type == REG_BINARY ? "hex:" : FormatTrace("hex(%x):", v.type);
  o << head;
  std::size_t column = head.size() + 1;
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", v.data[i]);
    o << buf;
    column += 2;
    if (i + 1 < v.data.size()) {
      o << ",";
      ++column;
      if (column > 76) {  // wrapped as the editor wraps long lists
        o << "\\\r\n  ";
        column = 2;
      }
    }
  }
  o << "\r\n";
}

// `path` is the key's path in UTF-8; each level appends its name and takes it off again.
void WriteKey(std::ostringstream& o, const Key& k, std::string& path, bool isRoot) {
  if (!isRoot) {
    o << "\r\n[" << path << "]\r\n";
    for (const auto& v : k.values) WriteValue(o, v);
  }
  for (const auto& c : k.children) {
    const std::size_t length = path.size();
    path += '\\';
    path += Utf16ToUtf8(c->name);
    WriteKey(o, *c, path, false);
    path.resize(length);
  }
}

std::u16string ParentOf(const std::u16string& path) {
  const auto slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? u"." : path.substr(0, slash == 0 ? 1 : slash);
}

bool MakeFolders(const std::u16string& dir) {
  if (dir.empty() || dir == u"." || dir == u"/") return true;
  const DWORD attributes = GetFileAttributes(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!MakeFolders(ParentOf(dir))) return false;
  return CreateDirectory(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Links the damaged file under the first free name of registry.reg.damaged, .damaged.1, ...
// .damaged.9; the link is made only where no file is, so an earlier kept copy stays. False when the
// file is gone or every name is taken (the damaged file is then replaced without a copy).
bool KeepAside(const std::u16string& file) {
  const std::string path = Utf16ToUtf8(file);
  for (int i = 0; i < kDamagedCopies; ++i) {
    const std::string aside = path + ".damaged" + (i ? "." + std::to_string(i) : std::string());
    if (::link(path.c_str(), aside.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    if (errno != EEXIST) {
      // A file system without hard links: move it aside instead, never over another file.
      if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
      if (errno != EEXIST) return false;
    }
  }
  Trace("%s: %S is damaged and every name to keep it aside is taken", "DeviceRegistry::Save", file.c_str());
  return false;
}

// The user's words for the errors a save meets.
std::string WhyNot(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_PATH_NOT_FOUND: return "a part of its path is not a folder";
    case ERROR_DIRECTORY: return "it is a folder";
    case ERROR_BAD_FILE_TYPE: return "it is not a regular file";
    default: return "error " + std::to_string(error);
  }
}

LONG Save(Registry& r) {
  if (r.unreadable) {
    Trace("%s: %S could not be read (%s); it is left as it is and nothing is saved", "DeviceRegistry::Save",
          r.path.c_str(), r.unreadableReason.c_str());
    return ERROR_CANTWRITE;
  }
  std::ostringstream o;
  o << "\xEF\xBB\xBF" << kHeader << "\r\n";
  std::string machine = Utf16ToUtf8(r.machine.name), user = Utf16ToUtf8(r.user.name);
  WriteKey(o, r.machine, machine, false);
  WriteKey(o, r.user, user, true);
  if (!r.user.children.empty() || !r.user.values.empty()) WriteKey(o, r.user, user, false);
  const std::string text = o.str();

  // Each failure is traced, and kept for the device to tell at the end: the settings are lost.
  auto fail = [&r](const char* what, const std::u16string& file) {
    const DWORD error = GetLastError();
    Trace("%s: %s %S. Err: %d", "DeviceRegistry::Save", what, file.c_str(), error);
    r.saveProblem = std::string(what) + " " + Utf16ToUtf8(file) + " (" + WhyNot(error) + ")";
    return ERROR_CANTWRITE;
  };
  if (!MakeFolders(ParentOf(r.path))) return fail("cannot make the folder of", r.path);
  SafeSaveFile file(r.path);
  if (!file.IsOpen()) return fail("cannot create a file beside", file.Target());
  if (!file.Write(text.data(), static_cast<DWORD>(text.size()))) return fail("cannot write", file.TempName());
  // A damaged file is kept aside for whoever wants to look at it, beside earlier kept ones.
  if (r.damaged && KeepAside(file.Target())) r.damaged = false;
  if (!file.Commit()) return fail("cannot replace", file.Target());
  r.saveProblem.clear();
  r.dirty = false;
  return ERROR_SUCCESS;
}

// The key behind a handle: a root or an open key.
Key* Resolve(Registry& r, HKEY key, REGSAM* sam = nullptr) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
    if (sam) *sam = 0;
    return key == HKEY_LOCAL_MACHINE ? &r.machine : &r.user;
  }
  auto it = r.open.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == r.open.end()) return nullptr;
  if (sam) *sam = it->second.sam;
  return it->second.key;
}

HKEY NewHandle(Registry& r, Key* k, REGSAM sam) {
  const std::uintptr_t h = r.nextHandle;
  r.nextHandle += 4;
  r.open.emplace(h, OpenKey{k, sam});
  return reinterpret_cast<HKEY>(h);
}

// An access mask of 0 is the device's "all access".
bool MayWrite(REGSAM sam) { return sam == 0 || (sam & KEY_SET_VALUE); }
bool MayRead(REGSAM sam) { return sam == 0 || (sam & KEY_QUERY_VALUE); }

// The loaded key behind a handle when the handle's access allows the operation, else null with
// the error to return.
Key* KeyFor(Registry& r, HKEY key, bool write, LONG& error) {
  EnsureLoaded(r);
  REGSAM sam = 0;
  Key* k = Resolve(r, key, &sam);
  error = !k ? ERROR_INVALID_HANDLE : !(write ? MayWrite(sam) : MayRead(sam)) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
  return error == ERROR_SUCCESS ? k : nullptr;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  EnsureLoaded(r);
  Key* k = Resolve(r, key);
  if (!k) return ERROR_INVALID_HANDLE;
  for (const auto& part : SplitPath(subKey ? std::u16string_view(subKey, WideLength(subKey)) : u"")) {
    k = k->FindChild(part);
    if (!k) return ERROR_FILE_NOT_FOUND;
  }
  *result = NewHandle(r, k, sam);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, void*, PHKEY result,
                    LPDWORD disposition) {
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  EnsureLoaded(r);
  Key* k = Resolve(r, key);
  if (!k) return ERROR_INVALID_HANDLE;
  const auto parts = SplitPath(std::u16string_view(subKey, WideLength(subKey)));
  if (k->depth + parts.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  for (const auto& part : parts)
    if (part.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
  // The first part that does not exist yet, and its parent, to undo the creation if it cannot be kept.
  Key* parentOfNew = nullptr;
  std::u16string firstNew;
  for (const auto& part : parts) {
    if (!parentOfNew && !k->FindChild(part)) {
      parentOfNew = k;
      firstNew = part;
    }
    k = k->Child(part);
  }
  const bool created = parentOfNew != nullptr;
  if (created) {
    // A new key is made persistent at once, so that a registry that cannot be written refuses it.
    const bool wasDirty = r.dirty;
    r.dirty = true;
    const LONG saved = Save(r);
    if (saved != ERROR_SUCCESS) {
      parentOfNew->EraseChild(firstNew);
      r.dirty = wasDirty;
      return saved;
    }
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(r, k, sam);
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  LONG error = ERROR_SUCCESS;
  Key* k = KeyFor(r, key, false, error);
  if (!k) return error;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  const Value* v = k->FindValue(name ? std::u16string_view(name, WideLength(name)) : u"");
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  const auto needed = static_cast<DWORD>(v->data.size());
  if (data) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::copy(v->data.begin(), v->data.end(), data);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (size > kMaxRegistryValueBytes || (size && !data)) return ERROR_INVALID_PARAMETER;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  LONG error = ERROR_SUCCESS;
  Key* k = KeyFor(r, key, true, error);
  if (!k) return error;
  const std::u16string n = name ? std::u16string(name, WideLength(name)) : u"";
  Value* v = k->FindValue(n);
  if (!v) v = &k->AddValue(Value{n, type, {}});
  v->type = type;
  v->data.assign(data, data + size);
  r.dirty = true;
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCWSTR name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  LONG error = ERROR_SUCCESS;
  Key* k = KeyFor(r, key, true, error);
  if (!k) return error;
  const std::u16string n = name ? std::u16string(name, WideLength(name)) : u"";
  if (!k->EraseValue(n)) return ERROR_FILE_NOT_FOUND;
  r.dirty = true;
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!Resolve(r, key)) return ERROR_INVALID_HANDLE;
  return r.dirty ? Save(r) : ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  auto it = r.open.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == r.open.end()) return ERROR_INVALID_HANDLE;
  r.open.erase(it);
  return r.dirty ? Save(r) : ERROR_SUCCESS;
}

namespace DeviceRegistry {

void UseFile(const std::u16string& path) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.path = path;
  r.loaded = false;
  r.damaged = false;
  r.dirty = false;
  r.unreadable = false;
  r.unreadableReason.clear();
  r.saveProblem.clear();
  r.machine.Clear();
  r.user.Clear();
  r.open.clear();
}

std::u16string DefaultPath() {
  // The base directory rules: a relative XDG_CONFIG_HOME is ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = HomeFolder(std::getenv("HOME"));
    base = (home.empty() ? std::string(".") : home) + "/.config";
  }
  return Utf8ToUtf16(base + "/fernwick/registry.reg");
}

std::u16string CurrentPath() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.path.empty() ? DefaultPath() : r.path;
}

std::string UnreadableReason() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  EnsureLoaded(r);
  return r.unreadable ? r.unreadableReason : std::string();
}

std::string SaveProblem() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.saveProblem;
}

bool LoadedFileWasDamaged() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  EnsureLoaded(r);
  return r.damaged;
}

}  // namespace DeviceRegistry
