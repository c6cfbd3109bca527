#include "launcher/program.h"
#include "launcher/start_up.h"
#include "reader/run_reader.h"
#include "usage.h"

int main(int argc, char** argv) {
  console::StartUp(argc, argv, reader::kCommandLine);
  return console::RunProgram(reader::RunReader, reader::QuitBuiltInReader);
}
