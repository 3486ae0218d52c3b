// Where the device keeps its files, and the help text that says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/host/options.h"
#include "platform/host/places.h"
#include "tests/platform/kernel/tempdir.h"

namespace {

namespace fs = std::filesystem;

EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(PlacesTest, TheProgramFolderIsTheUsersDataFolder) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/data/u"}, {"HOME", "/home/u"}}, "/data/u/fernwick"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/fernwick"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/fernwick"},
      // The base directory rules: a relative XDG_DATA_HOME is ignored.
      {{{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}}, "/home/u/.local/share/fernwick"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultProgramDir(Env(c.env)), c.folder);
}

TEST(PlacesTest, MakeFolderMakesTheMissingPartsPrivatelyAndSaysWhyItCannot) {
  TempDir tmp;
  const fs::path base = fs::path(tmp.Path("")).parent_path();
  const std::string deep = (base / "a" / "b" / "fernwick").string();
  EXPECT_EQ(MakeFolder(deep), "");
  EXPECT_TRUE(fs::is_directory(deep));
  struct stat st;
  ASSERT_EQ(::stat(deep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(MakeFolder(deep), "");  // there already

  std::ofstream(base / "file") << "x";
  const std::string why = MakeFolder((base / "file" / "fernwick").string());
  EXPECT_NE(why.find((base / "file").string()), std::string::npos) << why;
  EXPECT_NE(why.find("Not a directory"), std::string::npos) << why;
  EXPECT_NE(MakeFolder((base / "file").string()), "");  // a file where the folder should be
}

TEST(PlacesTest, HelpNamesEveryOptionAndWhereEachFileIsForTheseOptions) {
  std::string error;
  auto options = ParseDeviceOptions({"--help", "--registry", "/r/settings.reg"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->help);
  const std::string help = HelpText(*options, Env({{"XDG_DATA_HOME", "/d"}}));
  for (const char* option : {"--headless", "--script", "--screen", "--zoom", "--radio", "--registry", "--program-dir",
                             "--clock", "--trace", "--help", "--version"})
    EXPECT_NE(help.find(std::string("  ") + option), std::string::npos) << option;
  EXPECT_NE(help.find("/r/settings.reg"), std::string::npos);
  EXPECT_NE(help.find("/d/fernwick/Fernwick.txt"), std::string::npos);

  options = ParseDeviceOptions({"--program-dir", "/p", "--version"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->version);
  EXPECT_NE(HelpText(*options, Env({})).find("/p/Fernwick.txt"), std::string::npos);
  EXPECT_EQ(ParseDeviceOptions({}, error)->zoom, 0) << "no --zoom: the window fits the desktop";
}

}  // namespace
