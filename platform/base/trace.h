// The trace sink: 8-bit printf-style messages whose first argument is the qualified operation name,
// as in Trace("%s: failed to open NDISUIO driver. Err: %d", "CWifiVarn::OpenDriver", err).
// "%S" takes a zero-terminated UTF-16 string (LPCWSTR). The sink is off unless the device was started
// with tracing; then each message goes to standard error, or to the sink a test installs.
// Texts from outside (network names) are only ever arguments, never the format.
#pragma once

#include <atomic>
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace trace_detail {
inline std::atomic<bool> g_enabled{false};
void Emit(const char* format, ...);
}  // namespace trace_detail

// Inline, so that a switched-off trace costs its caller one well-predicted test and nothing else:
// no call, no argument list, no formatting.
template <typename... Args>
inline void Trace(const char* format, Args... args) {
  if (trace_detail::g_enabled.load(std::memory_order_relaxed)) [[unlikely]]
    trace_detail::Emit(format, args...);
}

void SetTraceEnabled(bool enabled);
bool IsTraceEnabled();

// Replaces where messages go (standard error by default); an empty function restores it.
void SetTraceSink(std::function<void(std::string_view)> sink);

// The formatter behind Trace, for tests and for messages built elsewhere.
std::string FormatTrace(const char* format, ...);
std::string FormatTraceV(const char* format, std::va_list args);
