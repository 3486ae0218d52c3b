// Where the shared test data (real captures, the hwsim recipe) lie, found when a test or a
// benchmark runs, not when it was configured: $FERNWICK_SHARED, else ../shared beside the checkout.
// They are used in place, never copied into the project.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path SharedDataDir() {
  if (const char* dir = std::getenv("FERNWICK_SHARED"); dir && *dir) return std::filesystem::path(dir);
  return (std::filesystem::path(FERNWICK_SOURCE_DIR) / ".." / "shared").lexically_normal();
}

inline std::filesystem::path SharedCapturesDir() { return SharedDataDir() / "captures"; }

// Why a test or a benchmark that needs the captures does not run, and how to let it.
inline std::string NoSharedCaptures() {
  return "no shared captures at " + SharedCapturesDir().string() +
         ": set FERNWICK_SHARED to the folder that holds captures/";
}
