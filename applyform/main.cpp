#include "applyform/form_flow.h"
#include "console/program.h"

int main() { return console::RunProgram(applyform::RunForm); }
