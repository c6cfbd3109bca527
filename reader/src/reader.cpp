/*
 * Runs the reader on the issue image built into the program.
 */
#include "reader/run_reader.h"

namespace reader {

void RunReader(console::Pc& pc) { RunReaderOn(pc, kIssueImage); }

}  // namespace reader
