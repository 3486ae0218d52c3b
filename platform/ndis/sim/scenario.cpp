#include "platform/ndis/sim/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_set>
#include <nlohmann/json.hpp>

#include "platform/base/ustring.h"

using nlohmann::json;

namespace {

// ---------------------------------------------------------------------------------------------
// Where each field sits in the text. nlohmann-json's DOM keeps no positions, so a first SAX pass
// reads the text through an iterator that reports how far the parser has got and notes the line
// of every key and array element under its path ("networks[3].channel").

class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The cursor belongs to the caller and is shared by the copies the parser makes, so it must
  // outlive them and start at the first byte of the text.
  TrackingIterator(const char* p, const char** cursor) : m_p(p), m_cursor(cursor) {}
  reference operator*() const { return *m_p; }
  // Advancing moves the shared cursor as well, so it stands one past the last character read.
  TrackingIterator& operator++() {
    *m_cursor = ++m_p;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const TrackingIterator& other) const { return m_p == other.m_p; }
  bool operator!=(const TrackingIterator& other) const { return m_p != other.m_p; }

 private:
  const char* m_p;
  const char** m_cursor;
};

class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : m_text(text) {}
  // Line (from 1) of the byte at offset, counting forward from the last question.
  int LineAt(std::size_t offset) {
    // An offset past the end is treated as the end of the text, so an error at the end of input
    // still gets a line.
    offset = std::min(offset, m_text.size());
    if (offset < m_counted) {
      m_counted = 0;
      m_line = 1;
    }
    for (; m_counted < offset; ++m_counted) {
      if (m_text[m_counted] == '\n') ++m_line;
    }
    return m_line;
  }

 private:
  std::string_view m_text;
  std::size_t m_counted = 0;
  int m_line = 1;
};

// Deeper than any scenario goes (top level, list, network, keyframes, keyframe: five levels).
constexpr std::size_t kMaxDepth = 16;

// The line of every key and array element, in a tree that mirrors the text: one node per object or
// list, one entry per member or element. Paths are made only to report a mistake, so the cost per
// value does not grow with its depth or with the length of the names above it.
class LineTree {
 public:
  struct Entry {
    int line = 1;
    std::int32_t node = -1;  // the entry's own object or list, -1 for a plain value
  };
  // For a list names stays empty, and Walk tells lists from objects by that. For an object
  // names[i] and items[i] belong together, so the two must grow in step.
  struct Node {
    std::vector<Entry> items;
    std::vector<std::string> names;  // for an object: the key of each entry
  };

  std::vector<Node> nodes;  // nodes[0]: the top level, once there is one

  // The line of a field ("networks[3].channel"), or of the nearest enclosing one that has a line.
  int Line(std::string_view path) const {
    int line = 1;
    // Walk updates the line at each step it manages, so a missing field gets the line of what
    // should contain it: "networks[3].band" without a band gives the line of networks[3].
    Walk(path, line);
    return line;
  }
  // The line of the member `key` of the object at `path` (the key is taken whole: it may hold '.').
  int LineOfKey(std::string_view path, const std::string& key) const {
    int line = 1;
    const std::int32_t node = Walk(path, line);
    if (node < 0) return line;
    const Node& n = nodes[static_cast<std::size_t>(node)];
    for (std::size_t i = n.names.size(); i-- > 0;)
      if (n.names[i] == key) return n.items[i].line;
    return line;
  }

 private:
  // The node at the end of path as far as it exists (-1 past a plain value), the last line on the way.
  std::int32_t Walk(std::string_view path, int& line) const {
    // "networks[3].channel" is followed in three steps: the key networks, the index 3, the key
    // channel. The last is a plain value, so node ends as -1 while line holds the line of channel.
    std::int32_t node = nodes.empty() ? -1 : 0;
    std::size_t i = 0;
    while (i < path.size() && node >= 0) {
      const Node& n = nodes[static_cast<std::size_t>(node)];
      const Entry* found = nullptr;
      if (path[i] == '[') {
        std::size_t index = 0, j = i + 1;
        for (; j < path.size() && path[j] >= '0' && path[j] <= '9'; ++j) index = index * 10 + static_cast<std::size_t>(path[j] - '0');
        i = j + 1;
        if (n.names.empty() && index < n.items.size()) found = &n.items[index];
      } else {
        // The dot stands between a parent and its member; the first key of a path has none.
        if (path[i] == '.') ++i;
        const std::size_t end = std::min(path.find_first_of(".[", i), path.size());
        const std::string_view key = path.substr(i, end - i);
        i = end;
        for (std::size_t k = n.names.size(); k-- > 0 && !found;)
          if (n.names[k] == key) found = &n.items[k];
      }
      if (!found) return -1;
      line = found->line;
      node = found->node;
    }
    return i >= path.size() ? node : -1;
  }
};

// Builds the LineTree while the parser runs. m_stack holds one Frame for each object or list still
// open, the innermost last, and each frame refers to its node in the tree. The values themselves
// are dropped; only their places are kept.
class PositionSax : public nlohmann::json_sax<json> {
 public:
  PositionSax(std::string_view text, const char** cursor) : m_text(text), m_cursor(cursor), m_lines(text) {}

  LineTree tree;
  bool failed = false;
  int errorLine = 0;
  std::string errorText;
  // A mistake found while reading: a key given twice, nesting too deep ("PATH: what").
  std::string mistake;

  // A callback that returns false stops the parser. Plain values always return true and merely
  // take their place in the tree.
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    if (m_stack.empty()) return true;
    Frame& top = m_stack.back();
    // The ordinary parser would accept a repeated key without a word, so it is caught here.
    // top.key is set before Mistake is called, because Mistake builds the path from it, as in
    // "networks[3].ssid: is given twice".
    if (!top.seen.insert(name).second) {
      top.key = name;
      return Mistake("is given twice");
    }
    LineTree::Node& node = tree.nodes[top.node];
    node.names.push_back(name);
    // The entry is made on the key's line and has no node yet. If the value turns out to be an
    // object or a list, Open fills the node in.
    node.items.push_back({CurrentLine(), -1});
    top.key = std::move(name);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) override {
    if (!mistake.empty()) return false;  // the parser reports our own stop as an error too
    failed = true;
    // position counts the characters read, so the last one read lies at position - 1; the test
    // keeps 0 from wrapping round.
    errorLine = m_lines.LineAt(position > 0 ? position - 1 : 0);
    // Keep the parser's own words, without its prefix and its position (we give the line).
    std::string what = ex.what();
    const auto column = what.find("column ");
    const auto colon = column == std::string::npos ? what.find("] ") : what.find(": ", column);
    if (colon != std::string::npos) what = what.substr(colon + 2);
    errorText = what;
    return false;
  }

 private:
  struct Frame {
    // An index, not a pointer, because tree.nodes moves its elements when it grows.
    std::size_t node = 0;
    bool array = false;
    std::size_t count = 0;  // elements so far, for a list
    std::string key;        // the last key, for an object
    std::unordered_set<std::string> seen;
  };

  // The line of the last character the parser has read: the end of the token just seen.
  int CurrentLine() {
    const std::size_t offset = static_cast<std::size_t>(*m_cursor - m_text.data());
    return m_lines.LineAt(offset > 0 ? offset - 1 : 0);
  }

  // The place of the value just begun: an element of a list gets its entry here; a member of an
  // object got its entry with its key.
  LineTree::Entry* Place() {
    if (m_stack.empty()) return nullptr;
    Frame& top = m_stack.back();
    LineTree::Node& node = tree.nodes[top.node];
    if (top.array) {
      ++top.count;
      node.items.push_back({CurrentLine(), -1});
    }
    return node.items.empty() ? nullptr : &node.items.back();
  }

  bool Value() {
    Place();
    return true;
  }
  bool Open(bool array) {
    const bool top = m_stack.empty();
    // Place comes before the depth check, so that an element nested too deep is already counted
    // and Mistake names its own index, not the one before it.
    LineTree::Entry* entry = Place();
    // The stack holds the levels already open, so the sixteenth level is accepted and the
    // seventeenth refused.
    if (m_stack.size() >= kMaxDepth) return Mistake("is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    const std::size_t index = tree.nodes.size();
    // Growing nodes may move the Node objects, but each items vector takes its heap buffer along,
    // so entry still points at a live element on the next line.
    tree.nodes.emplace_back();
    if (entry && !top) entry->node = static_cast<std::int32_t>(index);
    Frame f;
    f.node = index;
    f.array = array;
    m_stack.push_back(std::move(f));
    return true;
  }
  bool Close() {
    if (!m_stack.empty()) m_stack.pop_back();
    return true;
  }

  // Stops the parse with a mistake at the current place.
  bool Mistake(const std::string& what) {
    std::string path;
    // Each open frame adds one part to the path: the key networks, a list with four elements begun
    // and the key ssid give "networks[3].ssid".
    for (const Frame& f : m_stack) {
      if (f.array) path += "[" + std::to_string(f.count ? f.count - 1 : 0) + "]";
      else path += (path.empty() ? "" : ".") + f.key;
    }
    errorLine = CurrentLine();
    mistake = (path.empty() ? "(top level)" : path) + ": " + what;
    return false;
  }

  std::string_view m_text;
  const char** m_cursor;
  LineCounter m_lines;
  std::vector<Frame> m_stack;
};

// ---------------------------------------------------------------------------------------------
// Checking the fields, each mistake named by its place.

class Reader {
 public:
  // lines and error are kept by reference, so both must outlive the reader. error is written on
  // failure only.
  Reader(std::string source, const LineTree& lines, std::string& error)
      : m_source(std::move(source)), m_lines(lines), m_error(error) {}

  // Returns false in every case, so a check can end with "return r.Fail(...)". A message reads,
  // for example, "street.json:12: networks[3].band: is missing".
  bool Fail(const std::string& path, const std::string& what) {
    m_error = m_source + ":" + std::to_string(Line(path)) + ": " + (path.empty() ? "(top level)" : path) + ": " + what;
    return false;
  }

  bool Object(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(path, "must be an object");
    // Refusing unknown names catches a misspelt optional field, which would otherwise be passed
    // over in silence with the default kept.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
        m_error = m_source + ":" + std::to_string(m_lines.LineOfKey(path, key)) + ": " + Join(path, key) + ": unknown field";
        return false;
      }
    }
    return true;
  }

  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  bool Integer(const json& j, const std::string& path, long long min, long long max, long long& out) {
    // A number written with a fraction or an exponent is stored as floating point and is refused
    // here, 3.0 included.
    if (!j.is_number_integer()) return Fail(path, "must be a whole number");
    const bool isUnsigned = j.is_number_unsigned();
    // A non-negative number is stored unsigned and may be too large for long long. Comparing
    // before the cast keeps 18446744073709551615 from turning into -1. The cast of max needs max
    // to be zero or more, as it is in the calls here.
    if (isUnsigned && j.get<unsigned long long>() > static_cast<unsigned long long>(max)) {
      return Fail(path, "must be at most " + std::to_string(max));
    }
    out = isUnsigned ? static_cast<long long>(j.get<unsigned long long>()) : j.get<long long>();
    if (out < min || out > max) {
      return Fail(path, "must lie between " + std::to_string(min) + " and " + std::to_string(max));
    }
    return true;
  }

  bool Number(const json& j, const std::string& path, double min, double max, double& out) {
    if (!j.is_number()) return Fail(path, "must be a number");
    out = j.get<double>();
    // Written as a negated "inside the range" so that a NaN, which fails both comparisons, would
    // be refused too.
    if (!(out >= min && out <= max)) {
      return Fail(path, "must lie between " + Trim(min) + " and " + Trim(max));
    }
    return true;
  }

  bool Boolean(const json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) return Fail(path, "must be true or false");
    out = j.get<bool>();
    return true;
  }

  bool String(const json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) return Fail(path, "must be a text");
    out = j.get<std::string>();
    return true;
  }

  // Hands back the position in the list, so the order of the choices is part of what a call means:
  // with {"empty", "zeros"} the text "zeros" gives 1. On failure out keeps its value and the
  // message lists the choices.
  bool Choice(const json& j, const std::string& path, std::initializer_list<const char*> choices, int& out) {
    std::string s;
    if (!String(j, path, s)) return false;
    int i = 0;
    for (const char* c : choices) {
      if (s == c) {
        out = i;
        return true;
      }
      ++i;
    }
    std::string list;
    for (const char* c : choices) list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
    return Fail(path, "must be one of " + list);
  }

  bool Mac(const json& j, const std::string& path, MacAddress& out) {
    std::string s;
    if (!String(j, path, s)) return false;
    if (s.size() != 17) return Fail(path, "must be an address written as six hexadecimal pairs, as 00:12:a9:f3:c4:e1");
    for (std::size_t i = 0; i < 6; ++i) {
      // Pair i starts at character 3 * i and its separator lies at 3 * i + 2. The third pair is at
      // 6 and 7, and "a9" there gives 10 * 16 + 9 = 169. The sixth pair ends the text and has no
      // separator, hence the i < 5 below.
      const int hi = Hex(s[i * 3]);
      const int lo = Hex(s[i * 3 + 1]);
      if (hi < 0 || lo < 0 || (i < 5 && s[i * 3 + 2] != ':' && s[i * 3 + 2] != '-')) {
        return Fail(path, "must be an address written as six hexadecimal pairs, as 00:12:a9:f3:c4:e1");
      }
      out[i] = static_cast<BYTE>(hi * 16 + lo);
    }
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  static std::string Trim(double v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The loop above stops at the decimal point at the latest, so zeros of the whole part survive:
    // "-150.000000" becomes "-150." and then "-150".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  int Line(const std::string& path) const { return m_lines.Line(path); }

  std::string m_source;
  const LineTree& m_lines;
  std::string& m_error;
};

// Appends to out, which must come in empty, since the time check compares with its last entry. A
// bare number becomes one keyframe at time 0, and SignalAt then holds that value at all times.
bool ReadSignal(Reader& r, const json& j, const std::string& path, std::vector<Keyframe>& out) {
  double dbm = 0;
  if (j.is_number()) {
    if (!r.Number(j, path, -150, 0, dbm)) return false;
    out.push_back({0, dbm});
    return true;
  }
  if (!j.is_array() || j.empty()) {
    return r.Fail(path, "must be a signal in dBm or a list of [time in ms, dBm] keyframes");
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string p = path + "[" + std::to_string(i) + "]";
    const json& k = j[i];
    if (!k.is_array() || k.size() != 2) return r.Fail(p, "must be a keyframe [time in ms, dBm]");
    long long t = 0;
    if (!r.Integer(k[0], p + "[0]", 0, 1LL << 50, t)) return false;
    if (!r.Number(k[1], p + "[1]", -150, 0, dbm)) return false;
    // Equal times are allowed and make a jump: with [0, -60], [5000, -40], [5000, -80] the signal
    // climbs towards -40 and is -80 from 5000 on. SignalAt relies on this order for its unsigned
    // subtraction.
    if (!out.empty() && static_cast<ULONGLONG>(t) < out.back().t) return r.Fail(p + "[0]", "keyframe times must not go back");
    out.push_back({static_cast<ULONGLONG>(t), dbm});
  }
  return true;
}

// Fills n field by field, so after a failure n is half written and must be dropped, as
// ParseScenario does. Optional fields that are absent keep the values n came with. Each j[...]
// lookup follows a contains test, because looking up a missing key in a const json is undefined
// behaviour.
bool ReadNetwork(Reader& r, const json& j, const std::string& path, ScenarioNetwork& n) {
  if (!r.Object(j, path,
                {"bssid", "ssid", "ssidHex", "hidden", "mode", "band", "channel", "security", "wps", "ht", "signal",
                 "repeatMs", "jitterDb", "rssiForm", "dsConfig", "note"})) {
    return false;
  }
  auto field = [&](const char* key) { return Reader::Join(path, key); };
  if (!j.contains("bssid")) return r.Fail(field("bssid"), "is missing");
  if (!r.Mac(j["bssid"], field("bssid"), n.bssid)) return false;

  if (j.contains("ssid") && j.contains("ssidHex")) return r.Fail(field("ssidHex"), "cannot stand beside ssid");
  if (j.contains("ssid")) {
    std::string s;
    if (!r.String(j["ssid"], field("ssid"), s)) return false;
    // The limit counts UTF-8 bytes, not characters: a letter such as é takes two.
    if (s.size() > 32) return r.Fail(field("ssid"), "is longer than 32 bytes");
    n.ssid.assign(s.begin(), s.end());
  } else if (j.contains("ssidHex")) {
    std::string s;
    if (!r.String(j["ssidHex"], field("ssidHex"), s)) return false;
    // Two digits make one byte, so 64 digits are the longest name of 32 bytes. "4a6F" gives the
    // bytes 0x4A and 0x6F.
    if (s.size() % 2 || s.size() > 64) return r.Fail(field("ssidHex"), "must be up to 32 bytes as hexadecimal pairs");
    for (std::size_t i = 0; i < s.size(); i += 2) {
      const int hi = Reader::Hex(s[i]);
      const int lo = Reader::Hex(s[i + 1]);
      if (hi < 0 || lo < 0) return r.Fail(field("ssidHex"), "must be up to 32 bytes as hexadecimal pairs");
      n.ssid.push_back(static_cast<BYTE>(hi * 16 + lo));
    }
  }
  int choice = 0;
  // A hidden network may still give its real name. It stays in n.ssid, and BeaconBody and
  // DescribeNetwork hold it back.
  if (j.contains("hidden")) {
    if (!r.Choice(j["hidden"], field("hidden"), {"empty", "zeros"}, choice)) return false;
    n.hidden = choice == 0 ? SimHidden::Empty : SimHidden::Zeros;
    // A zero-filled name keeps the length of the real one; without one, a usual length.
    if (n.hidden == SimHidden::Zeros && n.ssid.empty()) n.ssid.assign(8, 'x');
  } else if (n.ssid.empty()) {
    return r.Fail(field("ssid"), "is missing (a network without a name says \"hidden\")");
  }

  if (j.contains("mode")) {
    if (!r.Choice(j["mode"], field("mode"), {"ap", "adhoc"}, choice)) return false;
    n.adhoc = choice == 1;
  }
  if (!j.contains("band")) return r.Fail(field("band"), "is missing");
  const json& band = j["band"];
  // The band may be written as a text or as a number. In bandGHz the value 2 stands for 2.4, and
  // the later tests for that band compare with 2.
  if (band == "2.4" || band == 2.4) n.bandGHz = 2;
  else if (band == "5" || band == 5) n.bandGHz = 5;
  else if (band == "6" || band == 6) n.bandGHz = 6;
  else return r.Fail(field("band"), "must be one of \"2.4\", \"5\", \"6\"");

  if (!j.contains("channel")) return r.Fail(field("channel"), "is missing");
  long long channel = 0;
  if (!r.Integer(j["channel"], field("channel"), 0, 1000, channel)) return false;
  n.channel = static_cast<int>(channel);
  // The range check above is only a coarse bound that keeps the cast to int exact. Whether the
  // channel exists in this band is decided here, with 0 taken as "no such channel"; that is why
  // band must be read before channel.
  if (ChannelToKHz(n.bandGHz, n.channel) == 0) {
    return r.Fail(field("channel"), "is not a channel of the " + std::string(n.bandGHz == 2 ? "2.4" : n.bandGHz == 5 ? "5" : "6") +
                                        " GHz band");
  }

  if (!j.contains("security")) return r.Fail(field("security"), "is missing");
  // The position is cast straight to SimSecurity, so this list must keep the order of the
  // enumerators. Moving a name here or there would silently change the security of existing
  // scenarios.
  if (!r.Choice(j["security"], field("security"), {"open", "wep", "wpa", "wpa2", "wpa3", "wpa+wpa2"}, choice)) return false;
  n.security = static_cast<SimSecurity>(choice);

  if (j.contains("wps") && !r.Boolean(j["wps"], field("wps"), n.wps)) return false;
  if (j.contains("ht") && !r.Boolean(j["ht"], field("ht"), n.ht)) return false;
  if (!j.contains("signal")) return r.Fail(field("signal"), "is missing");
  if (!ReadSignal(r, j["signal"], field("signal"), n.signal)) return false;
  long long v = 0;
  if (j.contains("repeatMs")) {
    // Zero is refused because SignalAt takes a repeatMs of 0 as "does not repeat"; leaving the
    // field out says the same.
    if (!r.Integer(j["repeatMs"], field("repeatMs"), 1, 1LL << 50, v)) return false;
    n.repeatMs = static_cast<ULONGLONG>(v);
  }
  if (j.contains("jitterDb") && !r.Number(j["jitterDb"], field("jitterDb"), 0, 30, n.jitterDb)) return false;
  if (j.contains("rssiForm")) {
    if (!r.Choice(j["rssiForm"], field("rssiForm"), {"dbm", "high16"}, choice)) return false;
    n.rssiHigh16 = choice == 1;
  }
  if (j.contains("dsConfig")) {
    if (!r.Choice(j["dsConfig"], field("dsConfig"), {"kHz", "channel"}, choice)) return false;
    n.dsConfigChannel = choice == 1;
    if (n.dsConfigChannel && n.bandGHz != 2) return r.Fail(field("dsConfig"), "can be \"channel\" only for the 2.4 GHz band");
  }
  if (j.contains("note")) {
    // A note is checked to be a text and then dropped; nothing of it reaches the scenario.
    std::string ignored;
    if (!r.String(j["note"], field("note"), ignored)) return false;
  }
  return true;
}

bool ReadAdapter(Reader& r, const json& j, const std::string& path, ScenarioAdapter& a) {
  if (!r.Object(j, path, {"name", "wireless", "associated", "unplugged", "note"})) return false;
  auto field = [&](const char* key) { return Reader::Join(path, key); };
  std::string name;
  if (!j.contains("name")) return r.Fail(field("name"), "is missing");
  if (!r.String(j["name"], field("name"), name)) return false;
  if (name.empty() || name.size() > 64 || name.find_first_of(std::string(",\0", 2)) != std::string::npos) {
    return r.Fail(field("name"), "must be 1 to 64 characters without commas");
  }
  a.name = Utf8ToUtf16(name);
  if (!j.contains("wireless")) return r.Fail(field("wireless"), "is missing");
  if (!r.Boolean(j["wireless"], field("wireless"), a.wireless)) return false;
  if (j.contains("note")) {
    std::string ignored;
    if (!r.String(j["note"], field("note"), ignored)) return false;
  }
  if (j.contains("unplugged")) {
    const json& un = j["unplugged"];
    const std::string up = field("unplugged");
    if (!un.is_array()) return r.Fail(up, "must be a list of [from ms, to ms]");
    for (std::size_t i = 0; i < un.size(); ++i) {
      const std::string p = up + "[" + std::to_string(i) + "]";
      if (!un[i].is_array() || un[i].size() != 2) return r.Fail(p, "must be [from ms, to ms]");
      long long from = 0, to = 0;
      if (!r.Integer(un[i][0], p + "[0]", 0, 1LL << 50, from) || !r.Integer(un[i][1], p + "[1]", 0, 1LL << 50, to))
        return false;
      if (to <= from) return r.Fail(p + "[1]", "must come after the start");
      if (!a.unplugged.empty() && static_cast<ULONGLONG>(from) < a.unplugged.back().second)
        return r.Fail(p + "[0]", "times must not go back");
      a.unplugged.emplace_back(static_cast<ULONGLONG>(from), static_cast<ULONGLONG>(to));
    }
  }
  if (!j.contains("associated")) return true;
  if (!a.wireless) return r.Fail(field("associated"), "is only for wireless adapters");
  const json& as = j["associated"];
  const std::string ap = field("associated");
  if (as.is_string()) {
    MacAddress mac{};
    if (!r.Mac(as, ap, mac)) return false;
    a.associated.push_back({0, mac});
    return true;
  }
  if (!as.is_array()) return r.Fail(ap, "must be an address or a list of [time in ms, address or null]");
  for (std::size_t i = 0; i < as.size(); ++i) {
    const std::string p = ap + "[" + std::to_string(i) + "]";
    if (!as[i].is_array() || as[i].size() != 2) return r.Fail(p, "must be [time in ms, address or null]");
    long long t = 0;
    if (!r.Integer(as[i][0], p + "[0]", 0, 1LL << 50, t)) return false;
    if (!a.associated.empty() && static_cast<ULONGLONG>(t) < a.associated.back().t) {
      return r.Fail(p + "[0]", "times must not go back");
    }
    AssociationStep step{static_cast<ULONGLONG>(t), std::nullopt};
    if (!as[i][1].is_null()) {
      MacAddress mac{};
      if (!r.Mac(as[i][1], p + "[1]", mac)) return false;
      step.bssid = mac;
    }
    a.associated.push_back(step);
  }
  return true;
}

std::string MacText(const MacAddress& m) {
  // Six pairs and five colons make 17 characters, and the closing zero is the 18th.
  char s[18];
  std::snprintf(s, sizeof s, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return s;
}

// Scatters the bits of x by a fixed recipe, with unsigned arithmetic that wraps by definition. It
// stands in for a random generator without having any state. Changing a constant would change the
// jitter and the beacon timers of existing scenarios.
ULONGLONG Mix(ULONGLONG x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// ---------------------------------------------------------------------------------------------
// Beacon elements (IEEE 802.11-2020, 9.4.2), in the order a beacon carries them (Table 9-32).

void Element(std::vector<BYTE>& out, BYTE id, std::initializer_list<BYTE> body) {
  out.push_back(id);
  // The length field is one byte, so a body may hold at most 255 bytes; the longest one built here
  // has 26.
  out.push_back(static_cast<BYTE>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

constexpr BYTE kEidSsid = 0;            // 9.4.2.2
constexpr BYTE kEidRates = 1;           // 9.4.2.3
constexpr BYTE kEidDsParameter = 3;     // 9.4.2.4
constexpr BYTE kEidTim = 5;             // 9.4.2.5
constexpr BYTE kEidIbssParameter = 6;   // 9.4.2.6
constexpr BYTE kEidErp = 42;            // 9.4.2.11
constexpr BYTE kEidHtCapabilities = 45; // 9.4.2.55
constexpr BYTE kEidRsn = 48;            // 9.4.2.24
constexpr BYTE kEidExtRates = 50;       // 9.4.2.12
constexpr BYTE kEidHtOperation = 61;    // 9.4.2.56
constexpr BYTE kEidVendor = 221;        // 9.4.2.25

}  // namespace

bool ParseScenario(std::string_view text, const std::string& sourceName, Scenario& scenario, std::string& error) {
  const char* cursor = text.data();
  PositionSax positions(text, &cursor);
  // The result is not used, since positions keeps what went wrong. The last two arguments demand
  // that the whole text is read and allow comments in it; json::parse below has to allow comments
  // too, or a text that passes here would fail there.
  json::sax_parse(TrackingIterator(text.data(), &cursor), TrackingIterator(text.data() + text.size(), &cursor),
                  &positions, nlohmann::json::input_format_t::json, true, true);
  if (!positions.mistake.empty()) {
    error = sourceName + ":" + std::to_string(positions.errorLine) + ": " + positions.mistake;
    return false;
  }
  if (positions.failed) {
    error = sourceName + ":" + std::to_string(positions.errorLine) + ": not valid JSON: " + positions.errorText;
    return false;
  }
  // Exceptions are switched off here, so a failure shows as a discarded value, tested next.
  const json root = json::parse(text.begin(), text.end(), nullptr, false, true);
  if (root.is_discarded()) {
    error = sourceName + ":1: not valid JSON";
    return false;
  }

  Reader r(sourceName, positions.tree, error);
  Scenario s;
  if (!r.Object(root, "", {"seed", "scanMs", "sensitivityDbm", "adapters", "networks", "note"})) return false;
  long long v = 0;
  if (root.contains("seed")) {
    if (!r.Integer(root["seed"], "seed", 0, std::numeric_limits<long long>::max(), v)) return false;
    s.seed = static_cast<ULONGLONG>(v);
  }
  if (root.contains("scanMs")) {
    if (!r.Integer(root["scanMs"], "scanMs", 0, 60000, v)) return false;
    s.scanMs = static_cast<ULONGLONG>(v);
  }
  if (root.contains("sensitivityDbm") && !r.Number(root["sensitivityDbm"], "sensitivityDbm", -150, 0, s.sensitivityDbm)) {
    return false;
  }
  if (!root.contains("adapters")) return r.Fail("adapters", "is missing");
  if (!root["adapters"].is_array()) return r.Fail("adapters", "must be a list");
  // Names and addresses already given, so that each new one is checked in constant time.
  std::unordered_set<std::u16string> names;
  std::unordered_set<ULONGLONG> addresses;
  // Packs the six bytes into the low 48 bits, the first byte highest, so different addresses give
  // different keys.
  const auto key = [](const MacAddress& m) {
    ULONGLONG k = 0;
    for (BYTE b : m) k = (k << 8) | b;
    return k;
  };
  for (std::size_t i = 0; i < root["adapters"].size(); ++i) {
    ScenarioAdapter a;
    const std::string path = "adapters[" + std::to_string(i) + "]";
    if (!ReadAdapter(r, root["adapters"][i], path, a)) return false;
    // Names are compared without regard to case, because ScenarioRadio::Find does the same: of two
    // names that differ in case alone, it would always return the first.
    if (!names.insert(WideFoldCase(a.name)).second) return r.Fail(path + ".name", "names another adapter again");
    s.adapters.push_back(std::move(a));
  }
  if (!root.contains("networks")) return r.Fail("networks", "is missing");
  if (!root["networks"].is_array()) return r.Fail("networks", "must be a list");
  for (std::size_t i = 0; i < root["networks"].size(); ++i) {
    ScenarioNetwork n;
    const std::string path = "networks[" + std::to_string(i) + "]";
    if (!ReadNetwork(r, root["networks"][i], path, n)) return false;
    // ScenarioRadio::AssociatedBssid looks a network up by its address and stops at the first
    // match, so an address must not occur twice.
    if (!addresses.insert(key(n.bssid)).second) {
      return r.Fail(path + ".bssid", MacText(n.bssid) + " is given to another network");
    }
    s.networks.push_back(std::move(n));
  }
  // Associations name networks of the scenario.
  for (std::size_t i = 0; i < s.adapters.size(); ++i) {
    for (std::size_t k = 0; k < s.adapters[i].associated.size(); ++k) {
      const auto& step = s.adapters[i].associated[k];
      // A null step names no network, so there is nothing to look up.
      if (!step.bssid) continue;
      if (!addresses.contains(key(*step.bssid))) {
        std::string path = "adapters[" + std::to_string(i) + "].associated";
        // The path follows the way the field was written: a bare address is reported as
        // adapters[0].associated, an entry of a list as adapters[0].associated[2][1].
        if (root["adapters"][i]["associated"].is_array()) path += "[" + std::to_string(k) + "][1]";
        return r.Fail(path, MacText(*step.bssid) + " is not a network of this scenario");
      }
    }
  }
  scenario = std::move(s);
  return true;
}

// The signal of one network in whole dBm at time t, or nothing when it cannot be heard. The steps
// build on each other: the time is folded into the repeat period, the keyframes give a level,
// jitter is added, and the rounded sum is held against the sensitivity.
std::optional<LONG> SignalAt(const Scenario& scenario, std::size_t index, ULONGLONG t) {
  if (index >= scenario.networks.size()) return std::nullopt;
  const ScenarioNetwork& n = scenario.networks[index];
  if (n.signal.empty()) return std::nullopt;
  // With repeatMs 10000, time 23000 is read as 3000 of the keyframe times. Keyframes at or beyond
  // the period are never reached, though one may still shape the slope that leads to it.
  const ULONGLONG tt = n.repeatMs ? t % n.repeatMs : t;
  // Before the first keyframe its level already holds, and from the last one on the last level
  // stays; the interpolation covers just the time between.
  double dbm = n.signal.front().dbm;
  if (tt >= n.signal.back().t) {
    dbm = n.signal.back().dbm;
  } else if (tt > n.signal.front().t) {
    for (std::size_t i = 1; i < n.signal.size(); ++i) {
      const Keyframe& a = n.signal[i - 1];
      const Keyframe& b = n.signal[i];
      // The first keyframe later than tt ends the segment. The one before it was already passed,
      // so tt - a.t cannot go below zero. Between [0, -60] and [4000, -40], tt = 1000 gives f =
      // 0.25 and -55 dBm.
      if (tt < b.t) {
        const double f = b.t > a.t ? static_cast<double>(tt - a.t) / static_cast<double>(b.t - a.t) : 1.0;
        dbm = a.dbm + (b.dbm - a.dbm) * f;
        break;
      }
    }
  }
  if (n.jitterDb > 0) {
    // Seed, network and time decide the jitter, so asking again gives the same value while two
    // networks differ. It uses t and not tt, so the repeated rounds of a signal do not carry
    // identical jitter.
    const ULONGLONG h = Mix(scenario.seed ^ Mix(index * 0x100000001B3ULL ^ Mix(t)));
    // The shift leaves 53 bits, as many as a double holds exactly, so u stays below 1. With u =
    // 0.75 and jitterDb 4 the next line adds (2 * 0.75 - 1) * 4 = 2 dB.
    const double u = static_cast<double>(h >> 11) / static_cast<double>(1ULL << 53);  // [0, 1)
    dbm += (2 * u - 1) * n.jitterDb;
  }
  const double rounded = std::round(dbm);
  // Rounding comes before the comparison: with a sensitivity of -90, a level of -90.4 rounds to
  // -90 and is heard, while -90.6 becomes -91 and is not. Jitter can lift a strong signal above 0,
  // so the result is capped there.
  if (rounded < scenario.sensitivityDbm) return std::nullopt;
  return static_cast<LONG>(std::min(rounded, 0.0));
}

bool PresentAt(const ScenarioAdapter& adapter, ULONGLONG t) {
  return std::none_of(adapter.unplugged.begin(), adapter.unplugged.end(),
                      [t](const auto& away) { return t >= away.first && t < away.second; });
}

std::optional<MacAddress> AssociatedAt(const ScenarioAdapter& adapter, ULONGLONG t) {
  std::optional<MacAddress> current;
  // The steps are in time order, so the last one not later than t counts, and of several at the
  // same time the last listed. Before the first step there is no association.
  for (const auto& step : adapter.associated) {
    if (step.t > t) break;
    current = step.bssid;
  }
  return current;
}

namespace {

// The beacon's timestamp: the access point's timer in microseconds, from a start of its own.
void PutTimestamp(std::vector<BYTE>& ies, const ScenarioNetwork& n, ULONGLONG t) {
  const ULONGLONG tsf = t * 1000 + (Mix(n.bssid[3] | (n.bssid[4] << 8) | (n.bssid[5] << 16)) & 0xFFFFFFFFFFULL);
  for (int i = 0; i < 8; ++i) ies[static_cast<std::size_t>(i)] = static_cast<BYTE>(tsf >> (8 * i));
}

LONG ReportedRssi(const ScenarioNetwork& n, LONG rssi) {
  return n.rssiHigh16 ? static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(static_cast<SHORT>(rssi))) << 16) : rssi;
}

}  // namespace

std::vector<BYTE> BeaconBody(const ScenarioNetwork& n, ULONGLONG t) {
  std::vector<BYTE> ies;
  ies.reserve(256);
  // Fixed fields: the timestamp, beacon interval 100 TU, capabilities.
  ies.resize(8);
  PutTimestamp(ies, n, t);
  ies.push_back(100);
  ies.push_back(0);
  WORD capability = n.adhoc ? 0x0002 : 0x0001;  // IBSS or ESS
  if (n.security != SimSecurity::Open) capability |= 0x0010;  // privacy
  if (n.bandGHz == 2) capability |= 0x0020 | 0x0400;       // short preamble, short slot time
  ies.push_back(static_cast<BYTE>(capability));
  ies.push_back(static_cast<BYTE>(capability >> 8));

  ies.push_back(kEidSsid);
  if (n.hidden == SimHidden::Empty) {
    ies.push_back(0);
  } else {
    ies.push_back(static_cast<BYTE>(n.ssid.size()));
    if (n.hidden == SimHidden::Zeros) ies.insert(ies.end(), n.ssid.size(), 0);
    else ies.insert(ies.end(), n.ssid.begin(), n.ssid.end());
  }
  const BYTE channel = static_cast<BYTE>(n.channel);
  if (n.bandGHz == 2) Element(ies, kEidRates, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24});
  else Element(ies, kEidRates, {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C});
  if (n.bandGHz != 6) Element(ies, kEidDsParameter, {channel});
  if (n.adhoc) Element(ies, kEidIbssParameter, {0x00, 0x00});
  else Element(ies, kEidTim, {0x00, 0x01, 0x00, 0x00});
  if (n.bandGHz == 2) {
    Element(ies, kEidErp, {0x00});
    Element(ies, kEidExtRates, {0x30, 0x48, 0x60, 0x6C});
  }
  // RSN (9.4.2.24): version 1, group cipher, pairwise ciphers, AKMs, capabilities.
  switch (n.security) {
    case SimSecurity::Wpa2:
      Element(ies, kEidRsn, {0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04,
                             0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x0C, 0x00});
      break;
    case SimSecurity::Wpa3:  // SAE, management frame protection required
      Element(ies, kEidRsn, {0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04,
                             0x01, 0x00, 0x00, 0x0F, 0xAC, 0x08, 0xCC, 0x00});
      break;
    case SimSecurity::WpaWpa2:  // TKIP group, CCMP and TKIP pairwise
      Element(ies, kEidRsn, {0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x02, 0x00, 0x00, 0x0F, 0xAC, 0x04,
                             0x00, 0x0F, 0xAC, 0x02, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x02, 0x00, 0x00});
      break;
    default:
      break;
  }
  if (n.ht) {
    Element(ies, kEidHtCapabilities, {0x2C, 0x01, 0x1B, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00});
    Element(ies, kEidHtOperation, {channel, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  }
  // Vendor elements: the WPA element (Microsoft OUI, type 1), WMM (type 2), WPS (type 4).
  if (n.security == SimSecurity::Wpa || n.security == SimSecurity::WpaWpa2) {
    Element(ies, kEidVendor, {0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02, 0x01, 0x00,
                              0x00, 0x50, 0xF2, 0x02, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02});
  }
  if (n.ht && !n.adhoc) {
    Element(ies, kEidVendor, {0x00, 0x50, 0xF2, 0x02, 0x01, 0x01, 0x00, 0x00, 0x03, 0xA4, 0x00, 0x00,
                              0x27, 0xA4, 0x00, 0x00, 0x42, 0x43, 0x5E, 0x00, 0x62, 0x32, 0x2F, 0x00});
  }
  if (n.wps) {
    // WPS TLVs: version 1.0, state "configured".
    Element(ies, kEidVendor, {0x00, 0x50, 0xF2, 0x04, 0x10, 0x4A, 0x00, 0x01, 0x10, 0x10, 0x44, 0x00, 0x01, 0x02});
  }
  return ies;
}

BssDescription DescribeNetwork(const ScenarioNetwork& n, LONG rssi, ULONGLONG t) {
  BssDescription d;
  d.bssid = n.bssid;
  d.ssidLength = n.hidden == SimHidden::Empty ? 0 : static_cast<ULONG>(n.ssid.size());
  if (n.hidden == SimHidden::No) std::copy(n.ssid.begin(), n.ssid.end(), d.ssid.begin());
  d.privacy = n.security == SimSecurity::Open ? 0 : 1;
  d.rssi = ReportedRssi(n, rssi);
  d.networkTypeInUse = n.bandGHz == 2 ? Ndis802_11OFDM24 : Ndis802_11OFDM5;
  d.dsConfig = n.dsConfigChannel ? static_cast<ULONG>(n.channel) : ChannelToKHz(n.bandGHz, n.channel);
  d.infrastructureMode = n.adhoc ? Ndis802_11IBSS : Ndis802_11Infrastructure;
  static constexpr BYTE k24[] = {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C};
  static constexpr BYTE k5[] = {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C};
  if (n.bandGHz == 2) std::copy(std::begin(k24), std::end(k24), d.supportedRates.begin());
  else std::copy(std::begin(k5), std::end(k5), d.supportedRates.begin());
  d.ies = BeaconBody(n, t);
  return d;
}

void Redescribe(BssDescription& d, const ScenarioNetwork& n, LONG rssi, ULONGLONG t) {
  d.rssi = ReportedRssi(n, rssi);
  PutTimestamp(d.ies, n, t);
}
