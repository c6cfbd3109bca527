// The issue images the screen tests run on: the synthetic one always, the
// issue built into the program when it is linked in.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "issue_format/issue_image.h"
#include "synthetic_issue.h"

namespace reader::testing {

struct NamedImage {
  std::string name;
  const IssueImage* image;
};

inline std::vector<NamedImage> IssueImages() {
  std::vector<NamedImage> images{{"Synthetic", &SyntheticIssue()}};
#ifdef READER_TESTS_HAVE_ISSUE
  images.push_back({"BuiltIn", &kIssueImage});
#endif
  return images;
}

inline void PrintTo(const NamedImage& image, std::ostream* out) { *out << image.name; }

inline std::string ImageName(const ::testing::TestParamInfo<NamedImage>& info) {
  return info.param.name;
}

class OnEachImage : public ::testing::TestWithParam<NamedImage> {
 protected:
  const IssueImage& image() const { return *GetParam().image; }
};

}  // namespace reader::testing
