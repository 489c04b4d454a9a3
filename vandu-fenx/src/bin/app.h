#pragma once
// Everything main does, callable from tests: returns the process exit status.
namespace fenx {
int app_main(int argc, char** argv);
}
