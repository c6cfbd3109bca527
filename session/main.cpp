// zintra-session: the login shell and ForceCommand of the account that
// serves the issue over SSH. See docs/man/zintra-session.8.
#include "session/session_run.h"

int main(int argc, char** argv) { return session::RunSession(argc, argv); }
