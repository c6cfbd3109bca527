#include "applyform/form_flow.h"
#include "launcher/program.h"

int main() { return console::RunProgram(applyform::RunForm); }
