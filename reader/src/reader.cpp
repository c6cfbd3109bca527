#include "reader/run_reader.h"

namespace reader {

void RunReader(console::Pc& pc) { RunReaderOn(pc, kIssueImage); }

void RunReaderWatched(console::Pc& pc, ReaderWatcher watcher) { RunReaderOn(pc, kIssueImage, watcher); }

}  // namespace reader
