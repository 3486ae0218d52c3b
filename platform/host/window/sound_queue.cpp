#include "platform/host/window/sound_queue.h"

#include <chrono>
#include <cstdio>

namespace {
// A request queue longer than this only means sounds that would be cut at once: the oldest go.
constexpr std::size_t kMaxRequests = 256;
}  // namespace

std::vector<std::string> AudioDriversToTry(const std::vector<std::string>& available, bool alsaMayPlay) {
  std::vector<std::string> drivers;
  for (const std::string& d : available)
    if (d != "disk" && d != "dummy" && (alsaMayPlay || (d != "alsa" && d != "sndio"))) drivers.push_back(d);
  return drivers;
}

QueuedSoundSink::QueuedSoundSink(std::unique_ptr<IAudioOutput> output) : output_(std::move(output)) {
  thread_ = std::thread([this] { Run(); });
}

QueuedSoundSink::~QueuedSoundSink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void QueuedSoundSink::Play(const WAVE_SOUND& sound) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requests_.size() >= kMaxRequests) requests_.pop_front();
    requests_.push_back({true, sound});
  }
  wake_.notify_one();
}

void QueuedSoundSink::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requests_.size() >= kMaxRequests) requests_.pop_front();
    requests_.push_back({false, {}});
  }
  wake_.notify_one();
}

void QueuedSoundSink::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  drained_.wait(lock, [this] { return requests_.empty() && !busy_; });
}

void QueuedSoundSink::Run() {
  using Clock = std::chrono::steady_clock;
  bool tried = false;   // the output has been opened, or has failed to open
  bool opened = false;
  bool sounding = false;  // a sound was started and not cut since
  bool resting = true;
  Clock::time_point ends{};
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    if (requests_.empty()) {
      drained_.notify_all();
      if (quit_) break;
      if (!resting) {
        if (wake_.wait_until(lock, ends, [this] { return quit_ || !requests_.empty(); })) continue;
        resting = true;
        sounding = false;
        lock.unlock();
        output_->Rest();
        lock.lock();
        continue;
      }
      wake_.wait(lock, [this] { return quit_ || !requests_.empty(); });
      continue;
    }
    const Request r = requests_.front();
    requests_.pop_front();
    busy_ = true;
    lock.unlock();
    if (r.play && !tried) {
      tried = true;
      opened = output_->Open(r.sound);
      if (!opened) std::fputs("fernwick: no sound device: sounds are off\n", stderr);
    }
    if (opened) {
      if (sounding) output_->Cut();
      sounding = false;
      if (r.play) {
        output_->Start(r.sound);
        sounding = true;
        resting = false;
        ends = Clock::now() + std::chrono::milliseconds(r.sound.DurationMs() + 100);
      }
    }
    lock.lock();
    busy_ = false;
  }
}
