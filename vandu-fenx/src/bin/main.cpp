// The fenx process entry: parse, set the speed and priority, dispatch, exit.
#include "bin/app.h"

int main(int argc, char** argv) { return fenx::app_main(argc, argv); }
