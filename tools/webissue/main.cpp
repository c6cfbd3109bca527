// webissue TEMPLATE SITE: writes the web edition's page and pictures from
// the issue built in: SITE/index.html (TEMPLATE with the issue's text put
// in at its "<!-- the issue -->" line), title.png, icon.svg, icon-192.png
// and icon-512.png. tools/build-web.sh runs it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "issue_html.h"
#include "pictures.h"

namespace {

constexpr std::string_view kMarker = "<!-- the issue -->";

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::cerr << "webissue: cannot write " << path.string() << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: webissue TEMPLATE SITE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  if (!in) {
    std::cerr << "webissue: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string html = page.str();
  const std::size_t at = html.find(kMarker);
  if (at == std::string::npos || html.find(kMarker, at + 1) != std::string::npos) {
    std::cerr << "webissue: " << argv[1] << " needs one line " << kMarker << "\n";
    return 1;
  }
  html.replace(at, kMarker.size(), webissue::IssueHtml(reader::kIssueImage));
  const std::filesystem::path site = argv[2];
  bool written = Write(site / "index.html", html) && Write(site / "title.png", webissue::TitleScreenPng(reader::kIssueImage)) &&
                 Write(site / "icon.svg", webissue::IconSvg());
  for (const int size : {192, 512})
    written = written && Write(site / ("icon-" + std::to_string(size) + ".png"), webissue::IconPng(size));
  return written ? 0 : 1;
}
