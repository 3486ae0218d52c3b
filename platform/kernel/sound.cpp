/*
 * Plays and stops wave resources through whichever sink is installed. PlaySound checks the
 * request, finds the resource, has its bytes parsed into a description that points at them, and
 * passes that to the sink under a mutex. The recording sink makes no sound: it stores each start
 * with its expected end, and works out what is playing from the last record and the device clock.
 */
#include "platform/kernel/sound.h"

#include <algorithm>
#include <cstring>

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/resources.h"

namespace {

// Held while the sink is called, so once SetSink returns the old sink is no longer in use by
// PlaySound. A sink must not call PlaySound or SetSink from Play or Stop, as this mutex is not
// recursive.
std::mutex g_sinkMutex;
ISoundSink* g_sink = nullptr;

// Built byte by byte, so neither the alignment of p nor the host's byte order matters.
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
bool IsTag(const BYTE* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

constexpr WORD kWaveFormatPcm = 1;

}  // namespace

DWORD WAVE_SOUND::Frames() const {
  const DWORD frame = static_cast<DWORD>(Channels) * (BitsPerSample / 8);
  return frame ? Size / frame : 0;
}

DWORD WAVE_SOUND::DurationMs() const {
  if (!SamplesPerSec) return 0;
  // The product is taken in 64 bits, and adding SamplesPerSec - 1 rounds up: 8001 frames at 8000
  // Hz give 1001 ms.
  return static_cast<DWORD>((static_cast<ULONGLONG>(Frames()) * 1000 + SamplesPerSec - 1) / SamplesPerSec);
}

bool ParseWave(std::basic_string_view<BYTE> image, WAVE_SOUND& sound) {
  if (image.size() < 12 || !IsTag(image.data(), "RIFF") || !IsTag(image.data() + 8, "WAVE")) return false;
  // The RIFF length may claim less than the image holds; never more is read than both allow.
  std::size_t end = std::min<std::size_t>(image.size(), 8 + static_cast<std::size_t>(Le32(image.data() + 4)));
  std::size_t pos = 12;
  bool haveFormat = false;
  // Filled in as a copy, so a failed parse leaves the caller's sound as it was and a good one
  // keeps its ResourceId.
  WAVE_SOUND s = sound;
  WORD blockAlign = 0;
  while (pos + 8 <= end) {
    const BYTE* chunk = image.data() + pos;
    const std::size_t length = Le32(chunk + 4);
    const std::size_t body = pos + 8;
    // The loop condition ensures body <= end, so this subtraction cannot wrap, whatever length the
    // chunk claims.
    if (length > end - body) return false;
    if (IsTag(chunk, "fmt ")) {
      if (length < 16) return false;
      const BYTE* f = image.data() + body;
      if (Le16(f) != kWaveFormatPcm) return false;
      s.Channels = Le16(f + 2);
      s.SamplesPerSec = Le32(f + 4);
      blockAlign = Le16(f + 12);
      s.BitsPerSample = Le16(f + 14);
      // These checks also make blockAlign nonzero, which the remainder taken for the data chunk
      // depends on.
      if ((s.Channels != 1 && s.Channels != 2) || (s.BitsPerSample != 8 && s.BitsPerSample != 16) ||
          s.SamplesPerSec == 0 || blockAlign != s.Channels * (s.BitsPerSample / 8))
        return false;
      haveFormat = true;
    } else if (IsTag(chunk, "data")) {
      if (!haveFormat) return false;
      s.Samples = image.data() + body;
      // A partial frame at the end is dropped: 1003 bytes in frames of 4 become 1000.
      s.Size = static_cast<DWORD>(length - length % blockAlign);
      sound = s;
      return true;
    }
    pos = body + length + (length & 1);  // chunks are padded to an even length
  }
  return false;
}

namespace DeviceSound {
void SetSink(ISoundSink* sink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  g_sink = sink;
}
}  // namespace DeviceSound

BOOL PlaySound(LPCWSTR name, HMODULE module, DWORD flags) {
  if (!name) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) g_sink->Stop();
    return TRUE;
  }
  constexpr DWORD kOffered = SND_RESOURCE | SND_ASYNC | SND_NODEFAULT;
  // SND_RESOURCE has two bits set, so it is compared with the whole mask; a plain nonzero test
  // would let SND_MEMORY through.
  if ((flags & SND_RESOURCE) != SND_RESOURCE || !(flags & SND_ASYNC) || (flags & ~kOffered) ||
      !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  HRSRC resource = FindResource(module, name, u"WAVE");
  if (!resource) return FALSE;  // FindResource has set the error
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
  const DWORD size = SizeofResource(module, resource);
  WAVE_SOUND sound;
  sound.ResourceId = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  if (!data || !ParseWave({data, size}, sound)) {
    Trace("%s: wave %u is not PCM. Err: %d", "PlaySound", sound.ResourceId, ERROR_BAD_FORMAT);
    SetLastError(ERROR_BAD_FORMAT);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  if (g_sink) g_sink->Play(sound);
  return TRUE;
}

// The caller holds m_Mutex. Only the last record can still be running, because Play cuts it before
// adding another. A sound that ends exactly at now counts as finished, not cut.
void CRecordingSoundSink::CutLocked(ULONGLONG now) {
  if (!m_Played.empty() && m_Played.back().End > now) {
    m_Played.back().End = now;
    m_Played.back().Cut = true;
  }
}

void CRecordingSoundSink::Play(const WAVE_SOUND& sound) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const ULONGLONG now = DeviceClock::Now();
  CutLocked(now);
  m_Played.push_back({sound, now, now + sound.DurationMs(), false});
}

void CRecordingSoundSink::Stop() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  CutLocked(DeviceClock::Now());
}

std::vector<CRecordingSoundSink::PLAYED> CRecordingSoundSink::Played() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Played;
}

std::optional<UINT> CRecordingSoundSink::Playing() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // End is exclusive: a sound started at 1000 that lasts 500 ms is heard up to 1499.
  if (m_Played.empty() || m_Played.back().End <= DeviceClock::Now()) return std::nullopt;
  return m_Played.back().Sound.ResourceId;
}

void CRecordingSoundSink::Clear() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Played.clear();
}
