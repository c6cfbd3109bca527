// The issue as HTML for the web edition's page: the three menus as a
// table of contents, every entry's text under its title and credit, and
// the farewell, from the same issue image the programs are built with.
#pragma once

#include <string>

#include "issue_format/issue_image.h"

namespace webissue {

// The page's text view: a <nav> of the menus and an <article> per entry
// (id: the entry's name), code page 437 as Unicode, colours as classes.
std::string IssueHtml(const reader::IssueImage& image);

// `text` with &, < and > as entities.
std::string Escaped(std::string_view text);

}  // namespace webissue
