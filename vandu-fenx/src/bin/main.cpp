// The fenx process entry: parse, set the speed and priority, dispatch, exit.
#include "bin/app.h"
#include "platform/process.h"

int main(int argc, char** argv) { fenx::platform::end_process(fenx::app_main(argc, argv)); }
