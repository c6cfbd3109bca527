/*
 * Builds the issue's HTML as one string, appended in page order: contents, articles, farewell. The
 * contents links and the article ids both come from the entry's name, which is what makes the
 * links land. Fixed-width fields go through Field and entry lines through LineHtml; both end in
 * Escaped, so their text is escaped exactly once and must not be escaped again by the caller.
 */
#include "issue_html.h"

#include "reader/entry_text.h"

namespace webissue {
namespace {

using reader::CellText;
using reader::IssueImage;
using reader::MenuId;
namespace layout = reader::layout;

std::string Field(const std::uint8_t* characters, int width) {
  return Escaped(reader::ReadField(characters, width).Utf8());
}

// A text line as HTML: its runs in spans of their foreground colours, the
// page's own light grey (a plain text's, the viewer's colours only marking
// the window's top line) left bare.
std::string LineHtml(const CellText& line) {
  std::string html;
  for (const reader::ColourRun& run : line.Runs()) {
    // The low four bits are the foreground: attribute 0x1B gives colour 11 and so class "cb". The
    // background bits are dropped.
    const int colour = run.attribute & 0x0F;
    // A run of spaces shows no foreground, so it needs no span either.
    if (colour == (reader::kPlainTextAttribute & 0x0F) || line.Text(run).find_first_not_of(' ') == std::string_view::npos) {
      html += Escaped(line.Text(run));
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    html += std::string("<span class=\"c") + kHex[colour] + "\">" + Escaped(line.Text(run)) + "</span>";
  }
  return html;
}

}  // namespace

// A single pass over the input, so the ampersand of an entity just written is not escaped again.
// Double quotes are replaced too.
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
    html += "<h2>" + Field(image.BarLabel(menu), static_cast<int>(row.barLabel.size())) + "</h2>\n<ul>\n";
    for (int item = 1; item <= row.itemCount; ++item) {
      // Items count from 1 within their menu; this turns them into the issue-wide number that the
      // articles below are looped by.
      const int number = layout::EntryNumberOf(menu, item);
      html += "<li><a href=\"#" + std::string(image.Name(number)) + "\">" +
              Field(image.Label(number), row.labelWidth) + "</a></li>\n";
    }
    html += "</ul>\n";
  }
  html += "</nav>\n";
  for (int number = 1; number <= reader::kEntryCount; ++number) {
    const layout::EntryRow& entry = layout::Entry(number);
    const std::string name(image.Name(number));
    html += "<article id=\"" + name + "\" data-entry=\"" + std::to_string(number) + "\" aria-labelledby=\"" + name +
            "-title\">\n<h2 id=\"" + name + "-title\">" +
            Field(image.Title(number), reader::kTitleWidth) + "</h2>\n<p class=\"credit\">" +
            Field(image.Credit(entry.credit), reader::kCreditWidth) + "</p>\n<pre>";
    reader::ForEachEntryLine(image, number, [&](const CellText& line) { html += LineHtml(line) + "\n"; });
    html += "</pre>\n</article>\n";
  }
  // The farewell as the reader prints it: LF CR line breaks, '$' at its end.
  html += "<section id=\"farewell\" aria-labelledby=\"farewell-title\">\n<h2 id=\"farewell-title\">Farewell</h2>\n<pre>";
  const auto& farewell = image.farewellMessage;
  std::size_t start = 0;
  // Either break character moves start past itself, but only LF writes a newline. With "Hi" LF CR,
  // the LF at 2 writes Hi and a newline and sets start to 3; the CR at 3 finds no text before it
  // and just sets start to 4.
  for (std::size_t i = 0; i < farewell.size() && farewell[i] != '$'; ++i) {
    if (farewell[i] != '\n' && farewell[i] != '\r') continue;
    if (i > start) html += Field(&farewell[start], static_cast<int>(i - start));
    if (farewell[i] == '\n') html += "\n";
    start = i + 1;
  }
  html += "</pre>\n</section>\n";
  return html;
}

}  // namespace webissue
