#include "app.h"

#include <cstdio>

namespace vandu {

// Placeholder until the command line lands.
int app_main(int, char**) {
  std::fputs("error: no command given\n", stderr);
  return 2;
}

}  // namespace vandu
