// Key decoding of the menus and of the viewer, from DOS key bytes.
#include <gtest/gtest.h>

#include <string>

#include "headless/scripted_backend.h"
#include "reader/keys.h"

namespace reader {
namespace {

struct MenuKeyCase {
  std::string bytes;
  MenuKey key;
};

TEST(ReadMenuKey, DecodesArrowsEnterEscAndEverythingElseAsOther) {
  const MenuKeyCase cases[] = {
      {{"\0\x4b", 2}, MenuKey::Left}, {{"\0\x4d", 2}, MenuKey::Right}, {{"\0\x48", 2}, MenuKey::Up},
      {{"\0\x50", 2}, MenuKey::Down}, {"\r", MenuKey::Enter},          {"\x1b", MenuKey::Esc},
      {"H", MenuKey::Other},          {"K", MenuKey::Other},           {"M", MenuKey::Other},
      {"P", MenuKey::Other},          {"\n", MenuKey::Other},          {{"\0\x49", 2}, MenuKey::Other},
      {{"\0\x51", 2}, MenuKey::Other}, {{"\0\x47", 2}, MenuKey::Other}, {{"\0\x3b", 2}, MenuKey::Other},
      {{"\0\x0d", 2}, MenuKey::Other}, {{"\0\x1b", 2}, MenuKey::Other},
  };
  for (const MenuKeyCase& c : cases) {
    // The key, then a marker that must be the next byte: the decoder reads whole keys only.
    MenuKey got{};
    int next = -1;
    console::RunScripted(
        [&](console::Pc& pc) {
          got = ReadMenuKey(pc);
          next = pc.ReadKeyNoEcho();
        },
        c.bytes + "z");
    EXPECT_EQ(got, c.key) << "bytes of length " << c.bytes.size() << " starting " << int(c.bytes.back());
    EXPECT_EQ(next, 'z');
  }
}

struct ViewerKeyCase {
  std::string bytes;
  ViewerKey key;
  int bytesDropped;  // before the key
};

TEST(ReadViewerKey, DropsEveryOtherKeyUntilOneOfItsSixArrives) {
  const ViewerKeyCase cases[] = {
      {{"\0\x48", 2}, ViewerKey::Up, 0},
      {{"\0\x50", 2}, ViewerKey::Down, 0},
      {{"\0\x49", 2}, ViewerKey::PageUp, 0},
      {{"\0\x51", 2}, ViewerKey::PageDown, 0},
      {"\x1b", ViewerKey::Leave, 0},
      {"\r", ViewerKey::Leave, 0},
      // The letters H, I, P, Q are the scan codes' bytes but not extended keys.
      {{"HIPQ\0\x50", 6}, ViewerKey::Down, 4},
      {{"\0\x4b\0\x4d\0\x47\0\x4f\0\x51", 10}, ViewerKey::PageDown, 8},
      // An extended key whose scan code is 0Dh or 1Bh does not leave.
      {{"\0\x0d\0\x1b\0\x48", 6}, ViewerKey::Up, 4},
  };
  for (const ViewerKeyCase& c : cases) {
    ViewerKey got{};
    int next = -1;
    console::RunScripted(
        [&](console::Pc& pc) {
          got = ReadViewerKey(pc);
          next = pc.ReadKeyNoEcho();
        },
        c.bytes + "z");
    EXPECT_EQ(got, c.key) << "case with " << c.bytesDropped << " bytes dropped";
    EXPECT_EQ(next, 'z');
    // The bytes dropped hold no key of the viewer's and are dropped whole:
    // followed by Enter, they leave.
    ViewerKey afterDropped{};
    next = -1;
    console::RunScripted(
        [&](console::Pc& pc) {
          afterDropped = ReadViewerKey(pc);
          next = pc.ReadKeyNoEcho();
        },
        c.bytes.substr(0, static_cast<std::size_t>(c.bytesDropped)) + "\rz");
    EXPECT_EQ(afterDropped, ViewerKey::Leave) << "case with " << c.bytesDropped << " bytes dropped";
    EXPECT_EQ(next, 'z');
  }
}

}  // namespace
}  // namespace reader
