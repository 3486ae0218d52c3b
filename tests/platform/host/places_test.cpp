// Where the device keeps its files, and the help text that says so.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/host/headless.h"
#include "platform/host/options.h"
#include "platform/host/places.h"
#include "tests/platform/kernel/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The lambda owns the map, so the pointers it hands out stay valid as long as the lookup does. A
// name that is not in the map gives null, while one set to nothing gives an empty string; the
// cases below use both.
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
      // No HOME: the password database's home, never the current folder.
      {{}, std::string(::getpwuid(::getuid())->pw_dir) + "/.local/share/fernwick"},
      {{{"HOME", ""}}, std::string(::getpwuid(::getuid())->pw_dir) + "/.local/share/fernwick"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultProgramDir(Env(c.env)), c.folder);
}

TEST(PlacesTest, MakeFolderMakesTheMissingPartsPrivatelyAndSaysWhyItCannot) {
  TempDir tmp;
  const fs::path base = fs::path(tmp.Path("")).parent_path();
  const std::string deep = (base / "a" / "b" / "fernwick").string();
  // An empty result means success; otherwise the string is the reason. Three levels are missing
  // here, so one call has to create them all.
  EXPECT_EQ(MakeFolder(deep), "");
  EXPECT_TRUE(fs::is_directory(deep));
  struct stat st;
  ASSERT_EQ(::stat(deep.c_str(), &st), 0);
  // The mask drops the file type bits that stat also reports. 0700 leaves the folder to its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(MakeFolder(deep), "");  // there already

  std::ofstream(base / "file") << "x";
  // An ordinary file stands where a parent folder is needed. The reason must contain the path of
  // that file and the system's text for the error.
  const std::string why = MakeFolder((base / "file" / "fernwick").string());
  EXPECT_NE(why.find((base / "file").string()), std::string::npos) << why;
  EXPECT_NE(why.find("Not a directory"), std::string::npos) << why;
  EXPECT_NE(MakeFolder((base / "file").string()), "");  // a file where the folder should be
}

TEST(PlacesTest, HelpNamesEveryOptionAndWhereEachFileIsForTheseOptions) {
  std::string error;
  // The registry path comes from an option and the program folder from the environment, so the
  // help has to combine both sources.
  auto options = ParseDeviceOptions({"--help", "--registry", "/r/settings.reg"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->help);
  const std::string help = HelpText(*options, Env({{"XDG_DATA_HOME", "/d"}}));
  // The two leading spaces tie the match to an indented entry of the option list, not to a mention
  // inside a sentence.
  for (const char* option : {"--headless", "--script", "--text", "--screen", "--zoom", "--radio", "--registry", "--program-dir",
                             "--clock", "--trace", "--help", "--version"})
    EXPECT_NE(help.find(std::string("  ") + option), std::string::npos) << option;
  EXPECT_NE(help.find("/r/settings.reg"), std::string::npos);
  EXPECT_NE(help.find("/d/fernwick/Fernwick.txt"), std::string::npos);

  options = ParseDeviceOptions({"--program-dir", "/p", "--version"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->version);
  // The environment is empty, so the path can only come from --program-dir.
  EXPECT_NE(HelpText(*options, Env({})).find("/p/Fernwick.txt"), std::string::npos);
  // Zero can stand for "not given" because the parser refuses an explicit --zoom 0.
  EXPECT_EQ(ParseDeviceOptions({}, error)->zoom, 0) << "no --zoom: the window fits the desktop";
}

TEST(PlacesTest, HelpFitsEightyColumnsAndSaysWhereToReportBugs) {
  std::string error;
  const auto options = ParseDeviceOptions({"--help"}, error);
  ASSERT_TRUE(options) << error;
  const std::string help = HelpText(*options, Env({{"HOME", "/home/ada"}}));
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  EXPECT_NE(help.find("Report bugs to: "), std::string::npos);
}

TEST(PlacesTest, ValuesComeAttachedOrAsTheNextWordAndTwoDashesEndTheOptions) {
  std::string error;
  auto o = ParseDeviceOptions({"--zoom=2", "--screen=320x240", "--radio=sim", "--registry", "r.reg", "--"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->zoom, 2);
  EXPECT_EQ(o->width, 320);
  EXPECT_EQ(o->height, 240);
  EXPECT_EQ(o->radio, "sim");
  EXPECT_EQ(o->registry, "r.reg");
  o = ParseDeviceOptions({"--radio=capture:a=b.pcap"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->radio, "capture:a=b.pcap") << "only the first = separates the value";
  o = ParseDeviceOptions({"--program-dir", "--text"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->programDir, "--text") << "the next word is the value, whatever it looks like";
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--", "--text"},
                                              std::vector<std::string>{"--trace=1"},
                                              std::vector<std::string>{"file.txt"},
                                              std::vector<std::string>{"--zoom="}})
    EXPECT_FALSE(ParseDeviceOptions(bad, error)) << bad[0];
}

}  // namespace

namespace {

// The macro is a string literal that joins with the path at compile time. A file that cannot be
// opened gives an empty string, which the test checks before anything else.
std::string ManPage() {
  std::ifstream in(FERNWICK_SOURCE_DIR "/docs/fernwick.1");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of one section of the manual page, up to the next.
std::string Section(const std::string& page, const std::string& name) {
  // The newlines on both sides make the heading match a whole line, so a longer heading that
  // starts with the same name is not taken. A missing section gives an empty string, and the
  // searches in it then fail.
  const auto at = page.find("\n.SH " + name + "\n");
  if (at == std::string::npos) return {};
  // Searching from at + 1 steps over the heading just found; the last section runs to the end of
  // the page.
  const auto end = page.find("\n.SH ", at + 1);
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The page writes its dashes escaped, so --zoom has to be searched for as \-\-zoom.
std::string Roff(std::string s) {
  std::string out;
  for (char c : s) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(ManPageTest, CoversEveryOptionScriptCommandVariableAndExitCode) {
  const std::string page = ManPage();
  ASSERT_FALSE(page.empty());
  // Every option the usage names, as a tagged paragraph of OPTIONS.
  const std::string options = Section(page, "OPTIONS");
  std::stringstream usage(kDeviceUsage);
  int named = 0;
  for (std::string token; usage >> token;) {
    const auto start = token.find("--");
    if (start == std::string::npos) continue;
    // Usage brackets stick to the words: a token such as [--trace] loses its front up to the
    // dashes here and its tail in the loop below.
    std::string option = token.substr(start);
    while (!option.empty() && (option.back() == ']' || option.back() == '|')) option.pop_back();
    ++named;
    const std::string o = Roff(option);
    // The tag is .B for an option alone, and .BI or .BR when an argument or other text follows on
    // the same line.
    EXPECT_TRUE(options.find("\n.B " + o + "\n") != std::string::npos || options.find("\n.BI " + o + " ") != std::string::npos ||
                options.find("\n.BR " + o + " ") != std::string::npos)
        << option << " has no paragraph of its own";
  }
  // A floor, so that a usage text yielding no options cannot pass the loop unnoticed.
  EXPECT_GE(named, 12);
  // Every script command, each of which the host parses.
  const std::string scripts = Section(page, "SCRIPTS");
  for (const char* line : {"wait 1", "tap 1 2", "down 1 2", "move 1 2", "up 1 2", "doubletap 1 2", "rotate", "answer yes",
                           "ok", "screenshot a.png", "dump a.json"}) {
    std::string error;
    // Running each sample through the parser keeps this list to commands the host accepts, each
    // with valid arguments.
    EXPECT_TRUE(ParseScript(std::string(line) + "\n", error)) << line << ": " << error;
    // For a command without arguments find returns npos, and substr then keeps the whole line.
    const std::string word = std::string(line).substr(0, std::string(line).find(' '));
    EXPECT_TRUE(scripts.find(".BI " + word + " ") != std::string::npos || scripts.find(".B " + word + "\n") != std::string::npos ||
                scripts.find(".BR " + word + " ") != std::string::npos || scripts.find("\" " + word + " ") != std::string::npos)
        << word;
  }
  const std::string environment = Section(page, "ENVIRONMENT");
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                           "SDL_AUDIODRIVER"})
    EXPECT_NE(environment.find(name), std::string::npos) << name;
  const std::string exits = Section(page, "EXIT STATUS");
  // The code must stand alone on its tag line, so a digit elsewhere in the section does not count.
  for (const char* code : {"0", "2", "3", "4"}) EXPECT_NE(exits.find(std::string(".B ") + code + "\n"), std::string::npos) << code;
  EXPECT_NE(Section(page, "FILES").find("Fernwick.txt"), std::string::npos);
}

}  // namespace
