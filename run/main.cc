// The program's entry point.
#include "run/conversion_run.h"

int main(int argc, char** argv) { return ledgrix::ConversionRun(argc, argv); }
