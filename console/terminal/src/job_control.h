// Ctrl-Z and SIGTSTP, SIGCONT as a policy: when to stop, and whether a
// continue needs the terminal set up again. The stopping itself is the
// backend's (it leaves the terminal first and enters it again after).
#pragma once

namespace console::terminal {

class JobControl {
 public:
  // Ctrl-Z typed, or SIGTSTP: stop as soon as the terminal is restored.
  void RequestSuspend() { suspendPending_ = true; }
  bool SuspendPending() const { return suspendPending_; }
  // The stop is carried out now: the SIGCONT that follows is ours.
  void Suspending() {
    suspendPending_ = false;
    stoppedByUs_ = true;
  }
  // SIGCONT. True when the terminal must be set up again: we were stopped
  // from outside (SIGSTOP), and the shell may have changed its modes.
  bool Continued() {
    const bool fromOutside = !stoppedByUs_;
    stoppedByUs_ = false;
    return fromOutside;
  }

 private:
  bool suspendPending_ = false;
  bool stoppedByUs_ = false;
};

}  // namespace console::terminal
