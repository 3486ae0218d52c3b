// Asynchronous playing of wave sounds from the program's resources. The device has one voice: a sound
// started while another plays cuts the earlier one off. Where the samples go is a sound sink: the
// window host's audio output, a recording sink in tests, or nothing.
#pragma once

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/wintypes.h"

inline constexpr DWORD SND_SYNC = 0x00000000;
inline constexpr DWORD SND_ASYNC = 0x00000001;
inline constexpr DWORD SND_NODEFAULT = 0x00000002;
inline constexpr DWORD SND_MEMORY = 0x00000004;
inline constexpr DWORD SND_LOOP = 0x00000008;
inline constexpr DWORD SND_NOSTOP = 0x00000010;
inline constexpr DWORD SND_ALIAS = 0x00010000;
inline constexpr DWORD SND_FILENAME = 0x00020000;
inline constexpr DWORD SND_RESOURCE = 0x00040004;

// One PCM sound ready to play. The samples point into the program's resources, which live as long
// as the program.
struct WAVE_SOUND {
  UINT ResourceId = 0;
  DWORD SamplesPerSec = 0;
  WORD Channels = 0;
  WORD BitsPerSample = 0;
  const BYTE* Samples = nullptr;
  DWORD Size = 0;  // bytes, whole frames only

  DWORD Frames() const;
  // Playing time in milliseconds, rounded up.
  DWORD DurationMs() const;
};

// Reads a RIFF WAVE image holding PCM (8 or 16 bits, mono or stereo). Every chunk length is checked
// against the image; false for anything else.
bool ParseWave(std::basic_string_view<BYTE> image, WAVE_SOUND& sound);

class ISoundSink {
 public:
  virtual ~ISoundSink() = default;
  // Starts the sound and returns at once; whatever this sink was playing stops.
  virtual void Play(const WAVE_SOUND& sound) = 0;
  virtual void Stop() = 0;
};

namespace DeviceSound {
// The sink that PlaySound feeds; null (the start state) plays nothing. The caller keeps it alive
// until it is replaced.
void SetSink(ISoundSink* sink);
}  // namespace DeviceSound

// Plays a wave. Offered as the program uses it: SND_RESOURCE | SND_ASYNC (optionally SND_NODEFAULT)
// with a numeric id of a resource of type "WAVE", or a null name to stop the sound. Anything else
// fails with ERROR_NOT_SUPPORTED; a missing resource with its lookup error; a malformed wave with
// ERROR_BAD_FORMAT.
BOOL PlaySound(LPCWSTR name, HMODULE module, DWORD flags);

// A sink for tests: keeps every sound started, with its times on the device clock, so that a test
// sees what was started, in which order, and which was cut off by a later one.
class CRecordingSoundSink : public ISoundSink {
 public:
  struct PLAYED {
    WAVE_SOUND Sound;
    ULONGLONG Start = 0;  // DeviceClock::Now() at the start
    ULONGLONG End = 0;    // when it ended or will end
    bool Cut = false;     // stopped before its end by a later sound or a stop
  };

  void Play(const WAVE_SOUND& sound) override;
  void Stop() override;

  std::vector<PLAYED> Played() const;
  // The resource id of the sound heard now, if any.
  std::optional<UINT> Playing() const;
  void Clear();

 private:
  void CutLocked(ULONGLONG now);

  mutable std::mutex m_Mutex;
  std::vector<PLAYED> m_Played;
};
