#include <gtest/gtest.h>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"

#include <thread>

TEST(Trace, FormatsNarrowWideAndNumbers) {
  EXPECT_EQ(FormatTrace("%s: adapter %S is wireless.", "CWifiVarn::IsWireless", u"WLAN1"),
            "CWifiVarn::IsWireless: adapter WLAN1 is wireless.");
  EXPECT_EQ(FormatTrace("%s: received %d entries. Err: %u %x %5d|%-3d|", "X", -7, 5u, 255, 42, 1),
            "X: received -7 entries. Err: 5 ff    42|1  |");
  // The emoji is a surrogate pair in UTF-16 and has to come out as one four-byte UTF-8 sequence.
  EXPECT_EQ(FormatTrace("%S and %S", u"Česky", u"\U0001F600"), "Česky and \xF0\x9F\x98\x80");
  EXPECT_EQ(FormatTrace("100%% %s", static_cast<const char*>(nullptr)), "100% (null)");
}

TEST(Trace, OutsideTextIsNeverAFormat) {
  // A network name full of conversions stays text when passed as an argument.
  EXPECT_EQ(FormatTrace("name %S", u"%s%n%d%S"), "name %s%n%d%S");
}

TEST(Trace, SinkReceivesOnlyWhenEnabled) {
  std::vector<std::string> lines;
  SetTraceSink([&](std::string_view s) { lines.emplace_back(s); });
  SetTraceEnabled(false);
  Trace("%s: one", "A");
  SetTraceEnabled(true);
  Trace("%s: two", "A");
  SetTraceEnabled(false);
  // The sink captures the local vector by reference, so it must be removed before the test
  // returns.
  SetTraceSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "A: two");
}

TEST(Utf, ConvertsBothWaysAndReplacesBadBytes) {
  EXPECT_EQ(Utf8ToUtf16("Kereső Пользователи \xF0\x9F\x93\xB6"), u"Kereső Пользователи \U0001F4F6");
  EXPECT_EQ(Utf16ToUtf8(u"Kereső \U0001F4F6"), "Kereső \xF0\x9F\x93\xB6");
  // Truncated sequence, overlong form, lone continuation byte, surrogate encoded in UTF-8.
  EXPECT_EQ(Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD");
  // Each byte of the overlong form gives its own U+FFFD, while the truncated and surrogate
  // sequences give one in total.
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\x80z"), u"\uFFFDz");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");
  // A lone surrogate in UTF-16 becomes a replacement character.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Utf, CompareNoCaseAndCopy) {
  EXPECT_EQ(WideCompareNoCase(u"tiacxwln1", u"TIACXWLN1"), 0);
  EXPECT_EQ(WideCompareNoCase(u"Ärger", u"äRGER"), 0);
  EXPECT_LT(WideCompareNoCase(u"ABC", u"abcd"), 0);
  char16_t buf[4];
  // The size counts the terminator: four units hold three letters and the closing zero.
  WideCopy(buf, 4, u"abcdef");
  EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST(Geometry, RectangleOperations) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r{};
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{5, 5, 10, 10}));
  RECT far{30, 30, 40, 40};
  // r still holds the earlier overlap, so this also shows that a miss empties the output.
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(PtInRect(&a, {0, 0}));
  EXPECT_FALSE(PtInRect(&a, {10, 5}));  // right edge excluded
  UnionRect(&r, &a, &b);
  EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts at a value other than ERROR_SUCCESS, so the check proves that the thread wrote it.
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Printable, ControlsAndOtherBytesBecomeHexAndLongTextIsCut) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::string out;
  };
  const Case cases[] = {
      {"plain text, 100% ~ok\\", std::string_view::npos, "plain text, 100% ~ok\\"},
      {std::string_view("\x1b]52;c;AA\x07\x1b[2J\r\n\x7f\0", 18), std::string_view::npos,
       "\\x1B]52;c;AA\\x07\\x1B[2J\\x0D\\x0A\\x7F\\x00"},
      {"caf\xC3\xA9", std::string_view::npos, "caf\\xC3\\xA9"},
      {"abcdef", 3, "abc..."},
      {"abc", 3, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text, c.limit), c.out);
  EXPECT_EQ(Printable(Printable("\x1b[2J")), Printable("\x1b[2J"));
}
