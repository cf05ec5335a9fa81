// How an installed emulator's version is matched with the one the facts were
// established on.

#include <gtest/gtest.h>

#include <string>

#include "pinned_versions.h"

namespace morvel::emulators {
namespace {

struct VersionCase {
  std::string pinned;
  std::string installed;
  bool matches;
};

TEST(PinnedVersions, TheNumbersMustStartWithThePinnedOnes) {
  const VersionCase cases[] = {
      {"3.3a", "3.3a", true},              // tmux
      {"3.3a", "3.4", false},              //
      {"4.9.0", "4.09.00", true},          // GNU screen writes leading zeros
      {"4.9.0", "4.09.01", false},         //
      {"379", "379", true},                // xterm's patch number
      {"379", "380", false},               //
      {"0.70", "0.70.6", true},            // VTE, any 0.70.x
      {"0.70", "0.7", false},              // 7 is not 70
      {"0.70", "0.72.1", false},           //
      {"0.26", "0.26.5", true},            // kitty
      {"6.1", "6.1.0-61-amd64", true},     // the kernel's release, its suffix aside
      {"6.1", "6.12.9-amd64", false},      //
      {"0.1.4", "0.1", false},             // fewer numbers than pinned
  };
  for (const VersionCase& c : cases) {
    EXPECT_EQ(IsPinnedVersion(c.pinned, c.installed), c.matches)
        << "pinned " << c.pinned << ", installed " << c.installed;
  }
}

}  // namespace
}  // namespace morvel::emulators
