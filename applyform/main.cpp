/*
 * Runs the form under the launcher, with its own ending for timed-out sessions.
 */
#include "applyform/form_flow.h"
#include "launcher/program.h"
#include "launcher/start_up.h"
#include "usage.h"

int main(int argc, char** argv) {
  console::StartUp(argc, argv, applyform::kCommandLine);
  return console::RunProgram(applyform::RunForm, nullptr, applyform::EndFormOnTimeUp);
}
