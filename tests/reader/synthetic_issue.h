// An issue image that keeps every rule of the image but whose cells and
// characters all differ from their neighbours, so a picture painted one
// cell off, a wrong text line or a swapped picture shows in a screen test
// whatever the real issue's content looks like.
#pragma once

#include "issue_format/issue_image.h"

namespace reader::testing {

const IssueImage& SyntheticIssue();

}  // namespace reader::testing
