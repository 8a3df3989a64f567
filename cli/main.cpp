// quiventa-check: what the printing product will print for XBM files, and
// where that differs from what a standard XBM reader shows.
#include "checkcommand.h"

int main(int argc, char **argv) { return quiventa::runCheckCommand(argc, argv); }
