// A fresh folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/ustring.h"

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fernwick-test-XXXXXX").string();
    // `mkdtemp` writes the chosen name over the X's, so it needs a buffer it may change.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::u16string WidePath(const std::string& name) const { return Utf8ToUtf16(Path(name)); }

  static std::string Read(const std::string& file) {
    // A missing file reads as an empty string. Binary mode keeps "\r\n" as it is.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text can be read at once.
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::string path_;
};
