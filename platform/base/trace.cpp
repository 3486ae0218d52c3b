#include "platform/base/trace.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/base/ustring.h"
#include "platform/base/wintypes.h"

namespace {

// Guards g_sink and is held while the sink runs. It is not recursive, so a sink must not emit a
// trace or call SetTraceSink itself.
std::mutex g_sinkMutex;
std::function<void(std::string_view)> g_sink;

// Formats one conversion with the C library, from its conversion text ("%-8.3d" and the like). The text
// is cut from the caller's format, a literal of ours, and matched to its argument's type above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void AppendFormatted(std::string& out, const std::string& conversion, T value) {
  char small[128];
  // snprintf returns the full length without the terminator, even when it had to cut. A result of
  // 127 characters fits the buffer; 128 takes the second pass below.
  const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
    return;
  }
  // The extra byte is for the terminator snprintf writes; the resize afterwards removes it from
  // the string.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), conversion.c_str(), value);
  big.resize(static_cast<std::size_t>(n));
  out += big;
}
#pragma GCC diagnostic pop

}  // namespace

std::string FormatTraceV(const char* format, std::va_list args) {
  std::string out;
  if (!format) return out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    // Collect flags, width, precision and length of one conversion.
    const char* start = p++;
    while (*p && std::string_view("-+ #0").find(*p) != std::string_view::npos) ++p;
    bool starWidth = false;
    bool starPrecision = false;
    if (*p == '*') { starWidth = true; ++p; }
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      if (*p == '*') { starPrecision = true; ++p; }
      while (*p >= '0' && *p <= '9') ++p;
    }
    std::string length;
    while (*p && std::string_view("hlLqjzt").find(*p) != std::string_view::npos) length.push_back(*p++);
    // A format that ends inside a conversion stops here: the text before it is kept and the
    // unfinished piece dropped, so "50%" gives "50".
    if (!*p) break;
    const char conv = *p;
    std::string conversion(start, static_cast<std::size_t>(p - start));
    // Star arguments are resolved here so that each conversion takes exactly one value.
    if (starWidth || starPrecision) {
      std::string resolved;
      for (char c : conversion) {
        // Stars take their ints in the order written, before the value itself is fetched: "%*d"
        // with 5 and 42 becomes "%5d" and then formats 42. A width of -5 gives "%-5d", which
        // aligns left as in C.
        if (c == '*') resolved += std::to_string(va_arg(args, int));
        else resolved.push_back(c);
      }
      conversion = resolved;
    }
    switch (conv) {
      case '%':
        out.push_back('%');
        break;
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
        // The length letters decide how much va_arg consumes; a wrong width would misread the
        // arguments that follow. Values marked h or hh arrive promoted to int and so take the last
        // branch.
        if (length == "ll" || length == "q" || length == "j") AppendFormatted(out, conversion + conv, va_arg(args, long long));
        else if (length == "l" || length == "z" || length == "t") AppendFormatted(out, conversion + conv, va_arg(args, long));
        else AppendFormatted(out, conversion + conv, va_arg(args, int));
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        AppendFormatted(out, conversion + conv, va_arg(args, double));
        break;
      case 'p':
        AppendFormatted(out, conversion + conv, va_arg(args, void*));
        break;
      case 's': {
        if (length == "l") {  // %ls: a wide string, as %S
          auto* w = va_arg(args, const char16_t*);
          AppendFormatted(out, conversion + 's', w ? Utf16ToUtf8(std::u16string_view(w, WideLength(w))).c_str() : "(null)");
        } else {
          const char* s = va_arg(args, const char*);
          AppendFormatted(out, conversion + 's', s ? s : "(null)");
        }
        break;
      }
      case 'S': {
        auto* w = va_arg(args, const char16_t*);
        // The text is UTF-8 by now, so the conversion ends in 's', and a precision counts UTF-8
        // bytes rather than UTF-16 units. The temporary string lives until the call returns, which
        // keeps its c_str valid.
        AppendFormatted(out, conversion + 's', w ? Utf16ToUtf8(std::u16string_view(w, WideLength(w))).c_str() : "(null)");
        break;
      }
      default:  // unknown conversion: shown as written, consuming nothing
        out += conversion;
        out.push_back(conv);
        break;
    }
  }
  return out;
}

std::string FormatTrace(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string s = FormatTraceV(format, args);
  va_end(args);
  return s;
}

void trace_detail::Emit(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string line = FormatTraceV(format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (g_sink) {
    g_sink(line);
  } else {
    // Its arguments come from files and the air: a terminal gets them escaped.
    line = Printable(line) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

void SetTraceEnabled(bool enabled) { trace_detail::g_enabled.store(enabled); }
bool IsTraceEnabled() { return trace_detail::g_enabled.load(); }

void SetTraceSink(std::function<void(std::string_view)> sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  g_sink = std::move(sink);
}
