// quiventa-check: what the printing product will print for XBM files, and
// where that differs from what a standard XBM reader shows.
#include "checkcommand.h"
#include "language.h"

#include <csignal>

int main(int argc, char **argv) {
    // A write past the file size limit (ulimit -f) then fails with EFBIG,
    // which the program reports ("file size limit reached", status 73)
    // and after which it leaves no half-written file, rather than being
    // ended by the signal with no word.
    std::signal(SIGXFSZ, SIG_IGN);
    quiventa::setUpLanguage();
    return quiventa::runCheckCommand(argc, argv);
}
