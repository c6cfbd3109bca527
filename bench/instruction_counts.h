// Instructions per frame, counted by callgrind: the benchmark runs itself
// under valgrind with collection off, and turns it on only around each
// frame's render.
#pragma once

#include <map>
#include <string>

namespace bench {

// "reader-tour/256/ours" -> instructions over all frames. Empty when
// valgrind is missing or failed; `note` then says why.
std::map<std::string, double> CountInstructions(const std::string& self, std::string& note);

// The worker inside valgrind (the --callgrind-worker command line).
int CallgrindWorker();

}  // namespace bench
