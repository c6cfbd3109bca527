// Asks the terminal for its colours as the programs do (OSC 10, 11, OSC 4
// for entries 0-15, then Device Attributes) and writes the replies, byte
// for byte, to the file named: what a pane's terminal says about its
// palette, before and after a program.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return 1;
  termios before{};
  if (tcgetattr(tty, &before) != 0) return 1;
  termios raw = before;
  cfmakeraw(&raw);
  tcsetattr(tty, TCSANOW, &raw);
  std::string queries = "\x1b]10;?\x1b\\\x1b]11;?\x1b\\";
  for (int n = 0; n < 16; ++n) queries += "\x1b]4;" + std::to_string(n) + ";?\x1b\\";
  queries += "\x1b[c";
  if (write(tty, queries.data(), queries.size()) != static_cast<ssize_t>(queries.size())) return 1;
  // Every terminal answers Device Attributes, after the replies before it.
  std::string replies;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::size_t da = replies.find("\x1b[?");
    if (da != std::string::npos && replies.find('c', da) != std::string::npos) break;
    pollfd fd{tty, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char bytes[512];
    const ssize_t got = read(tty, bytes, sizeof bytes);
    if (got <= 0) break;
    replies.append(bytes, static_cast<std::size_t>(got));
  }
  tcsetattr(tty, TCSANOW, &before);
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::fwrite(replies.data(), 1, replies.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
