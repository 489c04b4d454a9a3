#include "bin/app.h"

#include <cstdio>
#include <cstring>

namespace fenx {

// Placeholder until the command line lands: only the version answers.
int app_main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
    std::fputs("fenx 0.1.0\n", stdout);
    return 0;
  }
  std::fputs("Vandu's local classification pipeline\n\nUsage: fenx [--speed <SPEED>] <COMMAND>\n", stderr);
  return 2;
}

}  // namespace fenx
