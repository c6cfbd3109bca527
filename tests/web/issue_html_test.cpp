// The page's issue as text: whatever characters the texts hold, the HTML
// carries them as text, never as markup; the coloured entries keep their
// colours.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "issue_html.h"
#include "synthetic_issue.h"

namespace webissue {
namespace {

// The synthetic issue holds every printable code page 437 byte, '<', '&'
// and '"' among them: each '<' must open one of the page's own tags, each
// '&' one of the entities.
TEST(IssueHtml, EveryCharacterOfTheTextsIsTextNotMarkup) {
  const std::string html = IssueHtml(reader::testing::SyntheticIssue());
  constexpr std::array<std::string_view, 20> kTags = {
      "<nav ", "</nav>", "<h2>", "<h2 ", "</h2>", "<ul>", "</ul>", "<li>", "</li>", "<a ",
      "</a>", "<article ", "</article>", "<p ", "</p>", "<pre>", "</pre>", "<span ", "</span>", "<section "};
  constexpr std::array<std::string_view, 4> kEntities = {"&amp;", "&lt;", "&gt;", "&quot;"};
  auto startsOne = [&](std::size_t at, auto& list) {
    for (std::string_view start : list)
      if (html.compare(at, start.size(), start) == 0) return true;
    return html.compare(at, 10, "</section>") == 0;
  };
  int escaped = 0;
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (html[at] == '<') {
      EXPECT_TRUE(startsOne(at, kTags)) << html.substr(at, 20);
    }
    if (html[at] == '&') {
      EXPECT_TRUE(startsOne(at, kEntities)) << html.substr(at, 20);
      ++escaped;
    }
  }
  EXPECT_GT(escaped, 0) << "the synthetic texts hold '<' and '&'";
}

TEST(IssueHtml, EachEntryIsAnArticleNamedByItsAddress) {
  const reader::IssueImage& image = reader::testing::SyntheticIssue();
  const std::string html = IssueHtml(image);
  for (int number = 1; number <= reader::kEntryCount; ++number) {
    const std::string name(image.Name(number));
    EXPECT_NE(html.find("<a href=\"#" + name + "\">"), std::string::npos) << name;
    EXPECT_NE(html.find("<article id=\"" + name + "\" data-entry=\"" + std::to_string(number) + "\""), std::string::npos)
        << name;
  }
}

#ifdef ZINTRA_HAVE_ISSUE
// The news's masthead, as 01-news.ans colours it: ZINTRA bright white
// (ESC[0;1;37m), ISSUE #07 yellow (ESC[0;1;33m).
TEST(IssueHtml, TheColouredEntriesKeepTheirColours) {
  const std::string html = IssueHtml(reader::kIssueImage);
  EXPECT_NE(html.find("<span class=\"cf\">ZINTRA </span>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"ce\">ISSUE #07 </span>"), std::string::npos);
}
#endif

}  // namespace
}  // namespace webissue
