#include "issue_html.h"

#include "console/cp437.h"

namespace webissue {
namespace {

using reader::IssueImage;
using reader::MenuId;
namespace layout = reader::layout;

// Code page 437 bytes as UTF-8 (escaped), trailing blanks dropped.
std::string Unicode(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0 && bytes[count - 1] == ' ') --count;
  std::string utf8;
  for (std::size_t i = 0; i < count; ++i) {
    char glyph[4];
    utf8.append(glyph, console::Cp437ToUtf8(bytes[i], glyph));
  }
  return Escaped(utf8);
}

std::string Trimmed(const std::uint8_t* bytes, std::size_t count) {
  std::size_t first = 0;
  while (first < count && bytes[first] == ' ') ++first;
  return Unicode(bytes + first, count - first);
}

// One text line as HTML: a plain text as it stands (the viewer's colours
// only mark the window's top line); a coloured one in spans of its
// foreground colours, light grey left as the page's own.
std::string LineHtml(const IssueImage& image, int entryNumber, int line) {
  const layout::EntryRow& entry = layout::Entry(entryNumber);
  const int length = std::min(reader::kLineWidth, entry.textLength - line * reader::kLineWidth);
  const std::uint8_t* at = image.TextLine(entryNumber, line);
  if (entry.kind == reader::TextKind::PlainText) return Unicode(at, static_cast<std::size_t>(length));
  int end = length;
  while (end > 0 && at[(end - 1) * 2] == ' ') --end;
  std::string html;
  for (int column = 0; column < end;) {
    if (at[column * 2] == ' ') {  // blanks between runs carry no colour
      html += ' ';
      ++column;
      continue;
    }
    const int colour = at[column * 2 + 1] & 0x0F;
    std::string run;
    int next = column;
    // Blanks inside a run join it: a colour change shows only on glyphs.
    while (next < end && ((at[next * 2 + 1] & 0x0F) == colour || at[next * 2] == ' ')) {
      char glyph[4];
      run.append(glyph, console::Cp437ToUtf8(at[next * 2], glyph));
      ++next;
    }
    if (colour == 0x07) {
      html += Escaped(run);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      html += std::string("<span class=\"c") + kHex[colour] + "\">" + Escaped(run) + "</span>";
    }
    column = next;
  }
  return html;
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string IssueHtml(const IssueImage& image) {
  std::string html = "<nav id=\"contents\" aria-label=\"Contents\">\n";
  for (const MenuId menu : {MenuId::Info, MenuId::Articles, MenuId::Reviews}) {
    const layout::MenuRow& row = layout::Menu(menu);
    html += "<h2>" + Unicode(image.BarLabel(menu), row.barLabel.size()) + "</h2>\n<ul>\n";
    for (int item = 1; item <= row.itemCount; ++item) {
      const int number = layout::EntryNumberOf(menu, item);
      html += "<li><a href=\"#" + std::string(image.Name(number)) + "\">" +
              Trimmed(image.Label(number), static_cast<std::size_t>(row.labelWidth)) + "</a></li>\n";
    }
    html += "</ul>\n";
  }
  html += "</nav>\n";
  for (int number = 1; number <= reader::kEntryCount; ++number) {
    const layout::EntryRow& entry = layout::Entry(number);
    const std::string name(image.Name(number));
    html += "<article id=\"" + name + "\" data-entry=\"" + std::to_string(number) + "\" aria-labelledby=\"" + name +
            "-title\">\n<h2 id=\"" + name + "-title\">" +
            Trimmed(image.Title(number), reader::kTitleWidth) + "</h2>\n<p class=\"credit\">" +
            Trimmed(image.Credit(entry.credit), reader::kCreditWidth) + "</p>\n<pre>";
    for (int line = 0; line < entry.lines; ++line) html += LineHtml(image, number, line) + "\n";
    html += "</pre>\n</article>\n";
  }
  // The farewell as the reader prints it: LF CR line breaks, '$' at its end.
  html += "<section id=\"farewell\" aria-labelledby=\"farewell-title\">\n<h2 id=\"farewell-title\">Farewell</h2>\n<pre>";
  const auto& farewell = image.farewellMessage;
  std::size_t start = 0;
  for (std::size_t i = 0; i < farewell.size() && farewell[i] != '$'; ++i) {
    if (farewell[i] != '\n' && farewell[i] != '\r') continue;
    if (i > start) html += Unicode(&farewell[start], i - start);
    if (farewell[i] == '\n') html += "\n";
    start = i + 1;
  }
  html += "</pre>\n</section>\n";
  return html;
}

}  // namespace webissue
