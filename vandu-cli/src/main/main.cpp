// The vandu process entry.
#include "main/app.h"

int main(int argc, char** argv) { return vandu::app_main(argc, argv); }
