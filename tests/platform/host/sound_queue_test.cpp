// The window host's sound sink with a recording output standing in for SDL's audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/window/sound_queue.h"
#include "platform/kernel/module.h"
#include "platform/kernel/sound.h"
#include "tests/src/netdata/netdata_fixture.h"

namespace {

// Records what the sink asks of the device. Open can be held, as a slow sound server holds it.
class RecordingOutput : public IAudioOutput {
 public:
  struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    bool opens = true;
    bool inOpen = false;
    bool heldTooLong = false;  // a sound waited for the device: the hold gave way so the test ends
    int openCalls = 0;
    std::vector<std::string> events;  // "start N", "cut"
  };
  explicit RecordingOutput(Log& log) : log_(log) {}
  bool Open(const WAVE_SOUND&) override {
    std::unique_lock<std::mutex> lock(log_.mutex);
    ++log_.openCalls;
    log_.inOpen = true;
    log_.changed.notify_all();
    if (!log_.changed.wait_for(lock, std::chrono::seconds(2), [this] { return !log_.hold; })) {
      log_.heldTooLong = true;
      log_.hold = false;
    }
    log_.inOpen = false;
    return log_.opens;
  }
  void Start(const WAVE_SOUND& sound) override { Add("start " + std::to_string(sound.ResourceId)); }
  void Cut() override { Add("cut"); }

 private:
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> lock(log_.mutex);
    log_.events.push_back(e);
  }
  Log& log_;
};

class QueuedSound : public ::testing::Test {
 protected:
  void SetUp() override { DeviceSound::SetSink(&sink); }
  void TearDown() override { DeviceSound::SetSink(nullptr); }
  static BOOL Play(UINT id) { return PlaySound(MAKEINTRESOURCE(id), GetModuleHandle(nullptr), SND_RESOURCE | SND_ASYNC); }

  RecordingOutput::Log log;
  QueuedSoundSink sink{std::make_unique<RecordingOutput>(log)};
};

// The program's two sounds: a new open network and a new secured one.
constexpr UINT kOpen = 200;
constexpr UINT kSecured = 201;

TEST_F(QueuedSound, ABurstOfFortySoundsReturnsWhileTheDeviceIsStillOpeningAndEachLaterSoundCutsTheOneBefore) {
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.hold = true;
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    const UINT id = i % 3 ? kSecured : kOpen;
    ASSERT_TRUE(Play(id)) << i;
    if (i) expected.push_back("cut");
    expected.push_back("start " + std::to_string(id));
  }
  {
    // Every PlaySound has returned, and the device has not even opened: none of them waited for it.
    std::unique_lock<std::mutex> lock(log.mutex);
    log.changed.wait(lock, [this] { return log.inOpen; });
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(log.heldTooLong) << "a PlaySound waited for the device to open";
    log.hold = false;
    log.changed.notify_all();
  }
  sink.Drain();
  EXPECT_EQ(log.openCalls, 1);
  EXPECT_EQ(log.events, expected);

  // Stopping cuts the last; a later sound plays on the device opened before.
  ASSERT_TRUE(PlaySound(nullptr, GetModuleHandle(nullptr), 0));
  ASSERT_TRUE(Play(kOpen));
  sink.Drain();
  EXPECT_EQ(log.openCalls, 1);
  const std::vector<std::string> tail(log.events.end() - 2, log.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"cut", "start 200"}));
}

TEST_F(QueuedSound, WithoutADeviceEverySoundIsSilentTheDeviceIsAskedForOnceAndOneLineSaysSo) {
  log.opens = false;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(Play(i % 2 ? kSecured : kOpen));
  sink.Drain();
  ASSERT_TRUE(Play(kOpen));
  ASSERT_TRUE(PlaySound(nullptr, GetModuleHandle(nullptr), 0));
  sink.Drain();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fernwick: no sound device: sounds are off\n");
  EXPECT_EQ(log.openCalls, 1);
  EXPECT_TRUE(log.events.empty());
}

TEST(AudioDrivers, AlsaAndSndioAreLeftOutOnlyWhenAlsaCannotPlayAndTheFileAndSilentDriversNeverAreTried) {
  const std::vector<std::string> sdl = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};
  EXPECT_EQ(AudioDriversToTry(sdl, true), (std::vector<std::string>{"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}));
  EXPECT_EQ(AudioDriversToTry(sdl, false), (std::vector<std::string>{"pulseaudio", "pipewire", "dsp"}));
}

TEST_F(QueuedSound, NothingIsOpenedUntilTheFirstSound) {
  ASSERT_TRUE(PlaySound(nullptr, GetModuleHandle(nullptr), 0));  // a stop before any sound
  sink.Drain();
  EXPECT_EQ(log.openCalls, 0);
  EXPECT_TRUE(log.events.empty());
}

// Forty new networks in one scan: the table's merge plays a sound for each and returns while the
// device is still opening, so neither its lock nor the screen waits for the sound.
class QueuedTableSound : public NetdataTest {
 protected:
  void SetUp() override {
    NetdataTest::SetUp();
    DeviceSound::SetSink(&queued);
  }
  RecordingOutput::Log log;
  QueuedSoundSink queued{std::make_unique<RecordingOutput>(log)};
};

TEST_F(QueuedTableSound, FortyNewNetworksInOneScanMergeWhileTheDeviceIsStillOpening) {
  {
    std::lock_guard<std::mutex> lock(log.mutex);
    log.hold = true;
  }
  std::vector<SCAN_ENTRY> scan;
  std::vector<std::string> expected;
  for (DWORD i = 0; i < 40; ++i) {
    const DWORD security = i % 4 ? 6 : 0;
    scan.push_back(Entry(i + 1, u"net", -60, security));
    if (i) expected.push_back("cut");
    expected.push_back(security ? "start 201" : "start 200");
  }
  Merge(scan);
  int active = 0;
  EXPECT_EQ(Listed(&active).size(), 40u) << "the table is free again";
  {
    std::unique_lock<std::mutex> lock(log.mutex);
    log.changed.wait(lock, [this] { return log.inOpen; });
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(log.heldTooLong) << "the merge waited for the device to open";
    log.hold = false;
    log.changed.notify_all();
  }
  queued.Drain();
  EXPECT_EQ(log.openCalls, 1);
  EXPECT_EQ(log.events, expected);
}

}  // namespace
