// Writes a soak scenario to standard output:
//   fernwick_soak_scenario [NETWORKS [HOURS [SEED]]]      (10000 networks over 24 hours by default)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/soak_scenario.h"

int main(int argc, char** argv) {
  SoakShape shape;
  if (argc > 1) shape.networks = std::atoi(argv[1]);
  if (argc > 2) shape.durationMs = static_cast<ULONGLONG>(std::atof(argv[2]) * 3600.0 * 1000.0);
  if (argc > 3) shape.seed = std::strtoull(argv[3], nullptr, 10);
  if (shape.networks <= 0 || shape.durationMs < 60000) {
    std::fprintf(stderr, "usage: fernwick_soak_scenario [NETWORKS [HOURS [SEED]]]\n");
    return 2;
  }
  const std::string text = MakeSoakScenario(shape);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
