/*
 * Passes the arguments to keldoMain and exits with its result.
 */
#include "main/command_line.h"

int main(int argc, char** argv) { return keldo::keldoMain(argc, argv); }
