/*
 * Reads a process's resident memory from its /proc status text, stopping at the first line that
 * matches VmRSS.
 */
#include "resident_memory.h"

#include <cstdio>
#include <string>

namespace soak {

long ResidentKiB(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (file == nullptr) return -1;
  // Stays -1 if no line matches.
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  std::fclose(file);
  return kib;
}

}  // namespace soak
