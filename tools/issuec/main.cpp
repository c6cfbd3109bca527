// issuec: the issue kit. `check`, `new` and `preview` serve the editors;
// `issuec <issue-folder> <output.cpp>` is the build's step that compiles
// the issue into the reader's constant IssueImage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/issuec/compile_issue.h"
#include "tools/issuec/emit_image.h"
#include "tools/issuec/new_issue.h"
#include "tools/issuec/preview.h"
#include "tools/issuec/usage.h"
#include "tools/issuec/web_site.h"

namespace {

void PrintFaults(const issuec::Diagnostics& diagnostics) {
  for (const issuec::Diagnostic& d : diagnostics.List()) std::cerr << d.Text() << "\n";
}

// Exit status 2 means there was no folder to check, 1 that the issue has faults. The folder is
// tested first, so that a mistyped path gets one plain message.
int Check(const std::string& folder) {
  if (!std::filesystem::is_directory(folder)) {
    std::cerr << "issuec check: there is no folder " << folder << " (issuec new " << folder << " makes an issue there)\n";
    return 2;
  }
  issuec::CompiledIssue issue = issuec::CompileIssue(folder);
  if (!issue.diagnostics.Empty()) {
    PrintFaults(issue.diagnostics);
    const std::size_t n = issue.diagnostics.List().size();
    std::cerr << folder << ": " << n << (n == 1 ? " fault" : " faults") << "\n";
    return 1;
  }
  std::cout << folder << ": the issue keeps every rule\n";
  return 0;
}

int New(const std::string& folder) {
  std::string error;
  if (!issuec::WriteNewIssue(folder, error)) {
    std::cerr << "issuec new: " << error << "\n";
    return 1;
  }
  std::cout << "a new issue in " << folder << ": draw over its pictures, write its texts, then\n"
            << "  issuec check " << folder << "\n  issuec preview " << folder << "\n";
  return 0;
}

// The image is dereferenced further down, so the return on diagnostics has to come first: the
// image is complete only without them.
int Web(const std::string& folder, const std::string& out) {
  issuec::CompiledIssue issue = issuec::CompileIssue(folder);
  if (!issue.diagnostics.Empty()) {
    PrintFaults(issue.diagnostics);
    return 1;
  }
  // The environment variable overrides the built-in kit path. Set but empty, it counts as unset.
  const char* kit = std::getenv("ZINTRA_WEB_KIT");
  std::string error;
  if (!issuec::WriteWebSite(*issue.image, kit && *kit ? kit : ZINTRA_WEB_KIT_DEFAULT, out, error)) {
    std::cerr << "issuec web: " << error << "\n";
    return 1;
  }
  std::cout << "the web edition of " << folder << " in " << out << ": serve it with any static file server,\n"
            << "  python3 -m http.server -d " << out << " 8000\n";
  return 0;
}

// The build's step. Afterwards the output path holds a newly written image, or, if the issue had
// faults, nothing.
int Compile(const std::string& folder, const std::filesystem::path& output) {
  issuec::CompiledIssue issue = issuec::CompileIssue(folder);
  if (!issue.diagnostics.Empty()) {
    PrintFaults(issue.diagnostics);
    // An output left from an earlier run would otherwise still be there for the build to pick up.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(output);
    return 1;
  }
  // Written beside and moved into place, so that a half-written file never
  // looks up to date.
  std::filesystem::path partial = output;
  partial += ".partial";
  {
    // The inner block ends the stream's life, which closes the file before the rename below.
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

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::cout << issuec::kUsage;
    return 0;
  }
  if (command == "check" && argc == 3) return Check(argv[2]);
  if (command == "new" && argc == 3) return New(argv[2]);
  if (command == "web" && argc == 4) return Web(argv[2], argv[3]);
  if (command == "preview" && (argc == 3 || argc == 4)) return issuec::Preview(argv[2], argc == 4 ? argv[3] : "");
  // The command words are excluded so that a wrong argument count gets the usage text. Without
  // this, `issuec web issue` would compile a folder named web into a file named issue. A folder
  // that bears such a name can still be given as ./web.
  if (argc == 3 && command != "check" && command != "new" && command != "preview" && command != "web") return Compile(argv[1], argv[2]);
  std::cerr << issuec::kUsage;
  return 2;
}
