#include "reader/run_reader.h"

namespace reader {

void RunReader(console::Pc& pc) { RunReaderOn(pc, kIssueImage); }

void QuitBuiltInReader(console::Pc& pc) { QuitReader(pc, kIssueImage); }

}  // namespace reader
