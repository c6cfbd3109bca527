// Signals while a program runs on the terminal. The handlers only note the
// signal in a self-pipe; the main line reads it (WaitInput polls the pipe)
// and acts. Fatal signals restore the terminal at once and are re-raised,
// so the exit status stays true.
#pragma once

#include <csignal>

namespace console::terminal {

class SignalRelay {
 public:
  bool Install();    // the pipe and all handlers
  void Uninstall();  // the handlers found before, and the pipe closed

  int readFd() const { return pipe_[0]; }
  // The next noted signal, or 0 when none is waiting.
  int Next();

  // Whether `signal` was found ignored at Install and left so (nohup).
  bool LeftIgnored(int signal) const;
  // Whether SIGTSTP was found ignored: then Ctrl-Z does nothing.
  bool SuspendIgnored() const;

  // Whether a noted signal ends the program (all but the job-control and
  // resize signals; SIGINT ends it as Ctrl-Break).
  static bool Ends(int signal);

  // Lets `signal` take its default action (to stop or end the process) and
  // sends it to this process.
  static void RaiseWithDefault(int signal);
  // Stops the whole job, as Ctrl-Z would with the terminal's own handling;
  // returns once it is continued.
  static void StopJob();
  // Back to our handler after a RaiseWithDefault that returned (a resume).
  void Catch(int signal);

 private:
  int pipe_[2] = {-1, -1};
  bool installed_ = false;
};

}  // namespace console::terminal
