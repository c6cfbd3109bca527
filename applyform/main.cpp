#include "applyform/form_flow.h"
#include "applyform/usage.h"
#include "console/program.h"
#include "console/start_up.h"

int main(int argc, char** argv) {
  console::StartUp(argc, argv, applyform::kCommandLine);
  return console::RunProgram(applyform::RunForm);
}
