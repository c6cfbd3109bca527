// A program on RunProgram whose only local says on standard output that its
// destructor ran. The first key decides the way out: 'x' exits with code 7,
// 'r' returns; no key at all is the end of input, a default break.
#include <unistd.h>

#include "console/pc.h"
#include "launcher/program.h"

namespace {

struct SaysWhenUnwound {
  ~SaysWhenUnwound() {
    const char text[] = "unwound\n";
    (void)!write(STDOUT_FILENO, text, sizeof text - 1);
  }
};

void Program(console::Pc& pc) {
  SaysWhenUnwound local;
  if (pc.ReadKeyNoEcho() == 'x') pc.ExitProgram(7);
}

}  // namespace

int main() { return console::RunProgram(Program); }
