#include "launcher/program.h"
#include "reader/run_reader.h"

int main() { return console::RunProgram(reader::RunReader); }
