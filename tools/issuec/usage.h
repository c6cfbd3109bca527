// What `issuec --help` says.
#pragma once

namespace issuec {

// Holds the whole help text as one string: adjacent literals are joined, so each piece must carry
// its own line break. Continuation lines are padded with blanks to start under the descriptions
// above them. The text also states the fault format and the exit statuses, so a change to either
// in the commands has to be made here as well.
inline constexpr const char* kUsage =
    "usage: issuec new DIR               make a new issue in DIR that keeps every rule, to draw and write over\n"
    "       issuec check DIR             check every rule of the issue in DIR, naming each fault\n"
    "       issuec preview DIR [ENTRY]   show the issue in the terminal with the reader's own code, from the\n"
    "                                    title or an entry (1-13 or its name); it redraws when a file is saved\n"
    "       issuec web DIR OUT           the web edition of the issue in DIR as a static site in OUT, from the\n"
    "                                    web kit that tools/build-web.sh builds (or ZINTRA_WEB_KIT names)\n"
    "       issuec DIR OUTPUT.cpp        compile the issue in DIR into the reader's image (the build's step)\n"
    "\n"
    "Faults are written as file:line:column: what is wrong; what to do about it.\n"
    "Exit status: 0 done (the issue keeps every rule), 1 faults were found or a file could not be written,\n"
    "2 a usage error or no such folder or entry; preview ends as the reader ends (0 from Quit, 130 on Ctrl-C).\n";

}  // namespace issuec
