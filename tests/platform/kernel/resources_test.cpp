/*
 * Looks up strings and binary resources by id in a small table that the fixture installs before
 * each test and takes out again afterwards. Failed lookups are told apart through the last error.
 */
#include <gtest/gtest.h>

#include "platform/base/lasterror.h"
#include "platform/kernel/resources.h"

#include <cstring>

extern const RESOURCE_TABLE g_KernelTestResources;

class Resources : public ::testing::Test {
 protected:
  void SetUp() override { SetModuleResources(&g_KernelTestResources); }
  void TearDown() override { SetModuleResources(nullptr); }
};

TEST_F(Resources, StringsByIdFromTheirBlocks) {
  // The block is id / 16 + 1: ids 16 to 31 share block 2, and 47 is the last of block 3.
  EXPECT_EQ(FindString(16), u"first of block 2");
  EXPECT_EQ(FindString(17), u"Tab\tand \"quotes\"");
  EXPECT_EQ(FindString(31), u"last of block 2");
  EXPECT_EQ(FindString(47), u"Česky");
  // An empty entry, a gap inside a block, and a block that does not exist all count as missing.
  EXPECT_TRUE(FindString(18).empty());
  EXPECT_TRUE(FindString(20).empty());
  EXPECT_TRUE(FindString(15).empty());
  EXPECT_TRUE(FindString(5000).empty());
}

TEST_F(Resources, LoadStringCopiesAndCuts) {
  char16_t buf[6];
  // The size counts characters including the terminating zero, so 6 leaves room for five.
  EXPECT_EQ(LoadString(nullptr, 16, buf, 6), 5);
  EXPECT_EQ(std::u16string(buf), u"first");
  EXPECT_EQ(LoadString(nullptr, 18, buf, 6), 0);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(Resources, NamedAndNumberedTypes) {
  HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(7), u"WAVE");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, r), 8u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, r)), "payload\n", 8), 0);
  EXPECT_EQ(FindResourceBytes(RT_RCDATA, 7).size(), 8u);
  // The error blames the name and not the type, so "wave" did match "WAVE".
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(8), u"wave"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(7), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}
