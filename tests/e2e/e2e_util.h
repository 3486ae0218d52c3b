// Helpers for the end-to-end tests: a scratch folder per test, running a program in the headless
// host with a script, and reading what it leaves behind (the window dump, screenshots, files).
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
  int code = -1;
  std::string errors;
};

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a folder of its own (program folder, registry file, script, outputs), removed
// when the test passes and kept for a look when it fails.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;  // parameterised names
    dir_ = fs::temp_directory_path() / ("fernwick_e2e_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Runs `program` headless on the script, in this test's folder (where the script's relative file
  // names land), at a fixed start time.
  RunResult Run(const std::string& program, const std::string& script, const std::string& extra = "") {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string cmd = "cd " + dir_.string() + " && " + program + " --headless --script " + (dir_ / "script.txt").string() + " --program-dir " +
                            dir_.string() + " --registry " + (dir_ / "registry.reg").string() +
                            " --clock 2026-03-12T14:05:09 " + extra + " 2> " + (dir_ / "stderr.txt").string();
    RunResult r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.errors = ReadText(dir_ / "stderr.txt");
    return r;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// The first window (depth first, topmost first) whose `key` is `value`.
inline const nlohmann::json* Find(const nlohmann::json& node, const std::string& key, const nlohmann::json& value) {
  if (node.is_object() && node.contains(key) && node[key] == value) return &node;
  const nlohmann::json* list = node.is_object() && node.contains("children") ? &node["children"]
                               : node.is_object() && node.contains("windows") ? &node["windows"]
                                                                               : nullptr;
  if (!list) return nullptr;
  for (const auto& c : *list)
    if (const auto* f = Find(c, key, value)) return f;
  return nullptr;
}

inline nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

struct Png {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  COLORREF At(int x, int y) const {
    const auto* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
    return RGB(p[0], p[1], p[2]);
  }
};

inline Png ReadPng(const fs::path& path) {
  Png out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

}  // namespace e2e
