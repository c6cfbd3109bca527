/*
 * Holds the whole line-by-line session: the title picture in words, the menus, then a prompt loop
 * that ends on a quit word, the end of input or failed output, and last the farewell. Every prompt
 * goes through Ask, which flushes before it waits. EntryOf turns an answer into an entry number,
 * and ShowEntry sends that entry through the user's pager, straight to the output or in built-in
 * pages. Entries are printed without colours on all three ways.
 */
#include "reader_plain/linear_reader.h"

#include <sys/ioctl.h>

#include "console/fd_output.h"
#include "line_input.h"
#include "pager.h"
#include "reader_plain/entry_output.h"
#include "reader_plain/text_output.h"

namespace reader::plain {
namespace {

// The title picture, told rather than drawn.
constexpr std::string_view kTitlePicture =
    "ZINTRA, issue 7. The title picture: the name ZINTRA in large shaded block letters, the line "
    "\"the monthly magazine of THE QORIX ANSI AND ASCII GUILD\", and the word issue beside the "
    "issue's number in block figures.";
constexpr std::string_view kMenuPrompt = "Entry number or name, Enter for the list, q to quit: ";
constexpr std::string_view kMorePrompt = "-- more: Enter for the next page, q to go back -- ";
constexpr std::string_view kEndPrompt = "-- end of the entry: Enter to go back -- ";

// Tested before any entry lookup, so these three words cannot open an entry.
bool IsQuit(std::string_view word) { return word == "q" || word == "Q" || word == "quit"; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// 1-13 as digits, or a name.
int EntryOf(const IssueImage& image, std::string_view word) {
  int number = 0;
  for (char c : word) {
    // The size test keeps a long run of digits from overflowing: "999" stops at its third digit
    // with 99 and is looked up as a name. "99" ends the loop and gives 0, and "007" gives 7.
    if (c < '0' || c > '9' || number > kEntryCount) return FindEntry(image, word);
    number = number * 10 + (c - '0');
  }
  return number >= 1 && number <= kEntryCount ? number : 0;
}

class Session {
 public:
  Session(const IssueImage& image, const LinearOptions& options)
      : image_(image), options_(options), out_(options.outputFd), in_(options.inputFd) {}

  int Run() {
    out_ << kTitlePicture << "\n";
    WriteMenus();
    while (out_.failure() == 0) {
      // The answer is a view into in_'s storage. ShowEntry may ask again and overwrite it, so it
      // must not be used after that call.
      const std::optional<std::string_view> answer = Ask(kMenuPrompt);
      if (!answer || IsQuit(*answer)) break;
      if (answer->empty()) {
        WriteMenus();
        continue;
      }
      const int entry = EntryOf(image_, *answer);
      if (entry == 0) {
        out_ << "There is no entry \"";
        out_.Printable(*answer) << "\": type a number from 1 to " << kEntryCount << ", a name ("
                                << image_.Name(1) << ", " << image_.Name(2) << " ...), or q.\n";
        continue;
      }
      ShowEntry(entry);
      out_ << "\n";
    }
    WriteFarewell();
    out_.Flush();
    return EndOfOutput(out_, 0);
  }

 private:
  // The prompt, then the answer, trimmed; none at the end of input.
  std::optional<std::string_view> Ask(std::string_view prompt) {
    out_ << prompt;
    // Without this the prompt would sit in the buffer while ReadLine waits for an answer to it.
    out_.Flush();
    const std::optional<std::string_view> answer = in_.ReadLine();
    if (!answer) {
      out_ << "\n";  // the prompt's line ends even though no line was typed
      return std::nullopt;
    }
    if (options_.echoAnswers) out_.Printable(*answer) << "\n";
    return Trimmed(*answer);
  }

  void WriteMenus() {
    for (const layout::MenuRow& menu : layout::kMenuTable) {
      out_ << "\n" << MenuName(image_, menu.id).Utf8() << "\n";
      // A menu without items is the way out, listed under the q that IsQuit accepts instead of a
      // number.
      if (menu.itemCount == 0) {
        out_ << "q " << MenuName(image_, menu.id).Utf8() << "\n";
        continue;
      }
      for (int item = 1; item <= menu.itemCount; ++item) {
        // The number shown is the entry's own, not its place in the menu, so it can be typed at
        // the prompt as it stands.
        const int entry = layout::EntryNumberOf(menu.id, item);
        // The label, then the title where it says more ("On the Block" once).
        const CellText label = ItemLabel(image_, entry);
        const CellText title = Title(image_, entry);
        out_ << entry << " " << label.Utf8();
        if (title.Utf8() != label.Utf8()) out_ << kDash << title.Utf8();
        out_ << kDash << CreditName(image_, entry).Utf8() << "\n";
      }
    }
    out_ << "\n";
  }

  // The pager takes a plain function pointer, which cannot capture, so the image and entry travel
  // through its context pointer.
  struct PrintRequest {
    const IssueImage* image;
    int entry;
  };

  void ShowEntry(int entry) {
    const bool onTerminal = options_.pageLines > 0;
    if (onTerminal && options_.pager != nullptr && *options_.pager != '\0') {
      // Text still waiting, such as an echoed answer, must come out before the pager writes to the
      // terminal.
      out_.Flush();
      const PrintRequest request{&image_, entry};
      const PagerEnd end = ShowThroughPager(
          options_.pager,
          [](TextOutput& pipe, const void* context) {
            const auto* r = static_cast<const PrintRequest*>(context);
            PrintEntry(*r->image, r->entry, pipe, false);
          },
          &request);
      // Leaving the pager early also counts as shown; only a pager that could not run falls
      // through to the built-in pages.
      if (end == PagerEnd::Shown) return;
      out_ << "(the pager could not run: the entry follows)\n";
    }
    if (!onTerminal) {
      PrintEntry(image_, entry, out_, false);
      return;
    }
    ShowInPages(entry);
  }

  // A page is the terminal's height as it is now (a window may have been
  // resized since the start), else as given.
  int PageLines() const {
    constexpr int kFewest = 4;  // the heading, its blank line, a line of text and the prompt
    winsize size{};
    int lines = options_.pageLines;
    // A height of 0 rows means the terminal does not know it, so the given page length stays.
    if (ioctl(options_.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) lines = size.ws_row;
    return lines < kFewest ? kFewest : lines;
  }

  // A page of lines, then the prompt on the page's last line.
  void ShowInPages(int entry) {
    const int pageLines = PageLines();
    int onPage = 0;
    bool stopped = false;
    // On 24 lines the heading takes 2 and the text 21, with the prompt on the 24th; later pages
    // hold 23 lines of text. The prompt comes only when another line is waiting, so an entry that
    // just fills its page goes straight to the end prompt. After a quit the walk over the entry
    // goes on, and `stopped` drops its remaining lines.
    auto line = [&](std::string_view text) {
      if (stopped) return;
      if (onPage == pageLines - 1) {
        const std::optional<std::string_view> answer = Ask(kMorePrompt);
        if (!answer || IsQuit(*answer)) {
          stopped = true;
          return;
        }
        onPage = 0;
      }
      out_ << text << "\n";
      ++onPage;
    };
    WriteHeading(image_, entry, out_);
    onPage = 2;
    ForEachEntryLine(image_, entry, [&](const EntryLine& text) { line(text.Utf8()); });
    // The answer is ignored: whatever is typed here leads back to the menu prompt.
    if (!stopped) Ask(kEndPrompt);
  }

  void WriteFarewell() {
    const std::uint8_t* message = image_.farewellMessage.data();
    // The message ends before its '$', or at the end of the array if it has none.
    std::size_t length = 0;
    while (length < image_.farewellMessage.size() && message[length] != '$') ++length;
    // Room for three bytes of output for each byte of the message.
    char text[3 * layout::kFarewellLength];
    out_ << std::string_view(text, console::StandardOutputText(message, length, text));
  }

  // Both are held by reference, so the image and the options must outlive the session.
  const IssueImage& image_;
  const LinearOptions& options_;
  TextOutput out_;
  LineInput in_;
};

}  // namespace

int RunLinearReader(const IssueImage& image, const LinearOptions& options) {
  Session session(image, options);
  return session.Run();
}

}  // namespace reader::plain
