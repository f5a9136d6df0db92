#include "main/run_frame.h"

int main(int argc, char** argv) { return keldo::runKeldo(keldo::commandTail(argc, argv)); }
