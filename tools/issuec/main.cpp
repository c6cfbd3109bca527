// issuec <issue-folder> <output.cpp>: compiles the issue's sources into the
// reader's constant IssueImage, or stops the build with `file:line: fault`.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/issuec/compile_issue.h"
#include "tools/issuec/emit_image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: issuec <issue-folder> <output.cpp>\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::filesystem::path output = argv[2];
  issuec::CompiledIssue issue = issuec::CompileIssue(folder);
  if (!issue.diagnostics.Empty()) {
    for (const issuec::Diagnostic& d : issue.diagnostics.List()) std::cerr << d.Text() << "\n";
    std::filesystem::remove(output);
    return 1;
  }
  // Written beside and moved into place, so that a half-written file never
  // looks up to date.
  std::filesystem::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    issuec::EmitImage(*issue.image, folder, out);
    if (!out) {
      std::cerr << partial.string() << ": cannot write\n";
      return 1;
    }
  }
  std::filesystem::rename(partial, output);
  return 0;
}
