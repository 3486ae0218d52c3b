// The window host's sound. PlaySound only hands the sound to this sink and returns: a thread of the
// sink's own opens the audio output at the first sound (opening a sound server can take a long
// time), keeps it open, and starts and cuts the sounds on it in the order they were asked for. With
// no audio output (a server, CI) the sink says so once on standard error and stays silent: it does
// not try again for each sound.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/sound.h"

// What the sink needs of an audio output: SDL's audio device, or a recording stand-in in tests.
// Called only on the sink's thread.
class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  // Once, before the first sound; false when there is no output to play on.
  virtual bool Open(const WAVE_SOUND& first) = 0;
  virtual void Start(const WAVE_SOUND& sound) = 0;
  // Silences the sound that was started last.
  virtual void Cut() = 0;
  // The last sound has had its time and nothing new came: the output may rest.
  virtual void Rest() {}
};

// The audio drivers to try, in SDL's order (`available`), when the user named none: not the
// file-writing and silent ones SDL keeps for those who ask, and not ALSA (nor sndio, which plays
// through ALSA here) when ALSA has no sound card and no configuration that could name a device
// elsewhere, where its failure would be lines of its own on standard error.
std::vector<std::string> AudioDriversToTry(const std::vector<std::string>& available, bool alsaMayPlay);

class QueuedSoundSink : public ISoundSink {
 public:
  explicit QueuedSoundSink(std::unique_ptr<IAudioOutput> output);
  ~QueuedSoundSink() override;
  QueuedSoundSink(const QueuedSoundSink&) = delete;
  QueuedSoundSink& operator=(const QueuedSoundSink&) = delete;

  void Play(const WAVE_SOUND& sound) override;
  void Stop() override;
  // Waits until the output has been given everything asked so far.
  void Drain();

 private:
  struct Request {
    bool play = false;
    WAVE_SOUND sound;
  };
  void Run();

  std::unique_ptr<IAudioOutput> output_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Request> requests_;
  bool busy_ = false;  // the thread is handing a request to the output
  bool quit_ = false;
  std::thread thread_;
};
