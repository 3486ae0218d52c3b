// Where the program's files go when it runs as an installed program would: no --program-dir, the
// user's data and config folders from the environment.
#include "tests/e2e/e2e_util.h"

namespace {

using e2e::ReadText;
using e2e::RunResult;
namespace fs = std::filesystem;

// The tests start the real program through the shell, with a scratch folder for its files, and
// judge it by its exit code, its output and what it left on disk. RunWith builds the environment
// anew on each call, so a folder variable that a test does not name is truly unset.
class ProgramFolder : public e2e::ScratchTest {
 protected:
  // Runs the program headless with only these variables (and PATH) in its environment, and the
  // leak checker's note on the system's libraries for sanitizer builds.
  RunResult RunWith(const std::string& env, const std::string& extra = "") {
    std::ofstream(dir_ / "script.txt") << "wait 2000\nok\n";
    // env -i drops the tester's own HOME and XDG variables, which would otherwise decide where the
    // files go. The shell splits this line at spaces, so env is a list of NAME=value words whose
    // values hold no spaces.
    const std::string cmd = "cd " + dir_.string() + " && env -i PATH=/usr/bin:/bin LSAN_OPTIONS=print_suppressions=0:suppressions=" FERNWICK_SOURCE_DIR "/tests/e2e/lsan.supp " + env + " " + FERNWICK_APP +
                            " --radio sim --script " + (dir_ / "script.txt").string() + " " + extra + " 2> " +
                            (dir_ / "stderr.txt").string();
    RunResult r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning only after a
    // normal exit; otherwise -1 makes the callers' check for 0 fail.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.errors = ReadText(dir_ / "stderr.txt");
    return r;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(ProgramFolder, TheExportGoesToTheUsersDataFolderAndTheSettingsToTheConfigFolder) {
  const fs::path data = dir_ / "data", config = dir_ / "config", home = dir_ / "home";
  // Only the home folder exists beforehand, so the program has to make the data and config folders
  // itself.
  fs::create_directories(home);
  RunResult r = RunWith("HOME=" + home.string() + " XDG_DATA_HOME=" + data.string() + " XDG_CONFIG_HOME=" + config.string());
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(fs::is_regular_file(data / "fernwick" / "Fernwick.txt"));
  EXPECT_TRUE(fs::is_regular_file(config / "fernwick" / "registry.reg"));

  // Without the XDG variables: under HOME, as ~/.local/share and ~/.config.
  r = RunWith("HOME=" + home.string());
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_TRUE(fs::is_regular_file(home / ".local" / "share" / "fernwick" / "Fernwick.txt"));
  EXPECT_TRUE(fs::is_regular_file(home / ".config" / "fernwick" / "registry.reg"));

  // --program-dir wins, and the data folder is not made.
  fs::create_directories(dir_ / "mine");
  // XDG_DATA_HOME names a folder that does not exist yet, so its absence afterwards shows that the
  // option kept the program from making it.
  r = RunWith("HOME=" + home.string() + " XDG_DATA_HOME=" + (dir_ / "unused").string(), "--program-dir " + (dir_ / "mine").string());
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "mine" / "Fernwick.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "unused"));
}

TEST_F(ProgramFolder, AFolderThatCannotBeMadeIsReportedOnceAndTheProgramRunsWithoutItsExport) {
  // A plain file as the parent makes creating the folder fail for every user, even root, which
  // taking away write permission would not do.
  std::ofstream(dir_ / "file") << "not a folder";
  const fs::path data = dir_ / "file" / "data";
  const RunResult r = RunWith("HOME=" + dir_.string() + " XDG_DATA_HOME=" + data.string());
  ASSERT_EQ(r.code, 0) << "the program still runs\n" << r.errors;
  EXPECT_EQ(Count(r.errors, "cannot make the program folder " + (data / "fernwick").string()), 1) << r.errors;
  EXPECT_EQ(Count(r.errors, "the network list was not exported"), 1) << "said again at exit\n" << r.errors;
  EXPECT_TRUE(fs::is_regular_file(dir_ / ".config" / "fernwick" / "registry.reg")) << "settings are still saved";
}

TEST_F(ProgramFolder, SettingsThatCannotBeSavedAreSaidOnceAtTheEnd) {
  std::ofstream(dir_ / "file") << "not a folder";
  const fs::path registry = dir_ / "file" / "registry.reg";
  const RunResult r = RunWith("HOME=" + dir_.string(), "--registry " + registry.string());
  ASSERT_EQ(r.code, 0) << "the program still runs\n" << r.errors;
  EXPECT_EQ(Count(r.errors, "fernwick: the settings were not saved: cannot make the folder of " + registry.string()), 1)
      << r.errors;
  EXPECT_EQ(Count(r.errors, "\n"), 1) << r.errors;
}

TEST_F(ProgramFolder, HelpAndVersionRunNothing) {
  const fs::path data = dir_ / "data";
  std::string cmd = std::string("env -i LSAN_OPTIONS=print_suppressions=0:suppressions=" FERNWICK_SOURCE_DIR "/tests/e2e/lsan.supp XDG_DATA_HOME=") + data.string() + " " + FERNWICK_APP + " --help > " +
                    (dir_ / "help.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(ReadText(dir_ / "help.txt").find((data / "fernwick" / "Fernwick.txt").string()), std::string::npos);
  EXPECT_FALSE(fs::exists(data)) << "help makes no folder";
  cmd = std::string(FERNWICK_APP) + " --version > " + (dir_ / "version.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string version = ReadText(dir_ / "version.txt");
  EXPECT_EQ(version.substr(0, version.find('\n') + 1), "fernwick " FERNWICK_VERSION "\n");
  EXPECT_NE(version.find("Copyright (C) "), std::string::npos) << version;
  EXPECT_NE(version.find("License MIT"), std::string::npos) << version;
}

// As GNU programs do: a bad command line is one line and a pointer to --help, exit 2; --help and
// --version that cannot be written (a full device) fail with exit 1 and say so.
TEST_F(ProgramFolder, BadOptionsAndUnwritableHelpEndAsGnuProgramsDo) {
  struct Case {
    const char* args;
    int code;
    const char* error;  // the first line on standard error
  };
  const Case cases[] = {
      {"--bogus", 2, "fernwick: unknown option --bogus"},
      {"--zoom=0", 2, "fernwick: --zoom wants a whole number from 1 to 16, not 0"},
      {"--text=yes", 2, "fernwick: --text takes no value"},
      {"-- stray", 2, "fernwick: unexpected argument 'stray'"},
      {"stray", 2, "fernwick: unexpected argument 'stray'"},
      {"--help > /dev/full", 1, "fernwick: write error: No space left on device"},
      {"--version > /dev/full", 1, "fernwick: write error: No space left on device"},
  };
  for (const Case& c : cases) {
    const std::string cmd = std::string(FERNWICK_APP) + " " + c.args + " 2> " + (dir_ / "stderr.txt").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
    const std::string errors = ReadText(dir_ / "stderr.txt");
    EXPECT_EQ(errors.substr(0, errors.find('\n')), c.error) << c.args;
    if (c.code == 2) {
      EXPECT_EQ(errors.substr(errors.find('\n') + 1), "Try 'fernwick --help' for more information.\n");
    }
  }
}

}  // namespace
