/*
 * Follows a sound at three levels: the table starting one for a new network, PlaySound passing a
 * built-in wave to the recording sink, and ParseWave taking a byte image apart. The sink notes
 * each start and whether it was cut, and time passes only through DeviceClock::Advance, so ends
 * and durations can be checked to the millisecond. Resource 200 goes with the open networks here
 * and 201 with the secured ones.
 */
#include "platform/base/lasterror.h"
#include "netdata_fixture.h"

using Sounds = NetdataTest;

TEST_F(Sounds, NewNetworksStartTheirSoundsInTurnAndTheLastIsHeard) {
  Merge({Entry(1, u"a", -60, 0), Entry(2, u"b", -60, 6), Entry(3, u"c", -60, 0), Entry(1, u"a", -60, 0)});
  const auto played = sink.Played();
  ASSERT_EQ(played.size(), 3u);  // the second sighting of a is no new network
  EXPECT_EQ(SoundsStarted(), (std::vector<UINT>{200, 201, 200}));
  // Virtual time stands still during the merge, so each start cuts the one before it at once and
  // only the last plays on.
  EXPECT_TRUE(played[0].Cut);
  EXPECT_TRUE(played[1].Cut);
  EXPECT_FALSE(played[2].Cut);
  EXPECT_EQ(sink.Playing(), 200u);
  DeviceClock::Advance(169);
  EXPECT_EQ(sink.Playing(), std::nullopt);  // 1862 samples at 11025 Hz last just under 169 ms
  Merge({Entry(1, u"a")});  // no new network, no sound
  EXPECT_EQ(sink.Played().size(), 3u);
}

TEST_F(Sounds, TheTwoWavesHaveTheirFormatAndLength) {
  struct Case {
    UINT id;
    DWORD frames;
    DWORD ms;
  };
  for (const Case& c : {Case{200, 1862, 169}, Case{201, 3922, 356}}) {
    SCOPED_TRACE(c.id);
    sink.Clear();
    ASSERT_TRUE(PlaySound(MAKEINTRESOURCE(c.id), GetModuleHandle(nullptr), SND_RESOURCE | SND_ASYNC));
    ASSERT_EQ(sink.Played().size(), 1u);
    const WAVE_SOUND s = sink.Played()[0].Sound;
    EXPECT_EQ(s.SamplesPerSec, 11025u);
    EXPECT_EQ(s.BitsPerSample, 8);
    EXPECT_EQ(s.Channels, 1);
    EXPECT_EQ(s.Frames(), c.frames);
    EXPECT_EQ(s.DurationMs(), c.ms);
    // Audible, and ending on silence (no click).
    int peak = 0;
    // 8-bit PCM is unsigned with silence at 128, so the distance from 128 is the loudness; over 64
    // is more than half of the full swing.
    for (DWORD i = 0; i < s.Size; ++i) peak = std::max(peak, std::abs(s.Samples[i] - 128));
    EXPECT_GT(peak, 64);
    EXPECT_EQ(s.Samples[s.Size - 1], 128);
  }
}

TEST_F(Sounds, PlaySoundOffersOnlyWhatTheProgramUses) {
  const HMODULE module = GetModuleHandle(nullptr);
  EXPECT_EQ(SND_RESOURCE | SND_ASYNC, 0x00040005u);
  EXPECT_FALSE(PlaySound(MAKEINTRESOURCE(999), module, SND_RESOURCE | SND_ASYNC));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_FALSE(PlaySound(u"/tmp/x.wav", module, SND_FILENAME | SND_ASYNC));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(PlaySound(MAKEINTRESOURCE(200), module, SND_RESOURCE));  // synchronous
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(sink.Played().empty());

  // A null name stops the sound now playing.
  ASSERT_TRUE(PlaySound(MAKEINTRESOURCE(201), module, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
  // 100 ms into a sound of 356 ms it is still running, so the null name has something to cut.
  DeviceClock::Advance(100);
  EXPECT_TRUE(PlaySound(nullptr, module, 0));
  EXPECT_EQ(sink.Playing(), std::nullopt);
  EXPECT_TRUE(sink.Played()[0].Cut);
  EXPECT_EQ(sink.Played()[0].End - sink.Played()[0].Start, 100u);
  // Without a sink the call still succeeds, silently.
  DeviceSound::SetSink(nullptr);
  EXPECT_TRUE(PlaySound(MAKEINTRESOURCE(200), module, SND_RESOURCE | SND_ASYNC));
}

TEST(ParseWave, ChecksEveryLength) {
  auto le32 = [](std::basic_string<BYTE>& s, DWORD v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  auto image = [&](WORD formatTag, DWORD dataClaim, bool listFirst) {
    std::basic_string<BYTE> s;
    for (char c : std::string("RIFF\0\0\0\0WAVE", 12)) s.push_back(static_cast<BYTE>(c));
    if (listFirst) {
      for (char c : std::string("LIST")) s.push_back(static_cast<BYTE>(c));
      // The length field leaves out the pad byte: a parser that skipped 3 bytes instead of 4 would
      // miss the format chunk behind it.
      le32(s, 3);
      s += {1, 2, 3, 0};  // odd length, padded
    }
    for (char c : std::string("fmt ")) s.push_back(static_cast<BYTE>(c));
    le32(s, 16);
    s += {static_cast<BYTE>(formatTag), 0, 1, 0};
    le32(s, 8000);
    le32(s, 8000);
    s += {1, 0, 8, 0};
    for (char c : std::string("data")) s.push_back(static_cast<BYTE>(c));
    le32(s, dataClaim);
    s += {0x80, 0x90, 0x70, 0x80};
    // Filled in last, when the size is known, so only the tag or the data claim under test is off.
    // Without the list the image has 48 bytes and the field reads 40.
    const DWORD riff = static_cast<DWORD>(s.size() - 8);
    for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<BYTE>(riff >> (8 * i));
    return s;
  };
  WAVE_SOUND w;
  const auto withList = image(1, 4, true);
  ASSERT_TRUE(ParseWave(withList, w));
  EXPECT_EQ(w.Frames(), 4u);
  EXPECT_EQ(w.Samples[1], 0x90);
  EXPECT_FALSE(ParseWave(image(1, 5, false), w));           // data claims more than the image holds
  // The data starts at byte 44: 44 + 0xFFFFFFF0 is 28 in 32 bits, which would pass as inside the
  // 48 bytes.
  EXPECT_FALSE(ParseWave(image(1, 0xFFFFFFF0u, false), w));  // ... by a length that would wrap
  EXPECT_FALSE(ParseWave(image(2, 4, false), w));           // not PCM
  const auto good = image(1, 4, false);
  // One byte short of the 12-byte RIFF header.
  EXPECT_FALSE(ParseWave(good.substr(0, 11), w));
  EXPECT_FALSE(ParseWave(good.substr(0, 30), w));  // cut inside the format chunk
}
