#pragma once
// Everything main does, callable from tests: returns the process exit status.
namespace vandu {
int app_main(int argc, char** argv);
}
