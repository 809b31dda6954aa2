// dBASE files written by other programs, read by some tests. They are the
// data files of three public projects (see the README, "Fixtures"), kept
// outside this repository in the folder TV_FIXTURES_DIR names; a test that
// needs them is skipped, naming that folder, when it is not there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tv::testkit {

inline std::string FixturesDir() {
  return TV_FIXTURES_DIR;
}

inline bool HaveFixtures() {
  return std::filesystem::is_directory(FixturesDir());
}

}  // namespace tv::testkit

#define TV_SKIP_WITHOUT_FIXTURES()                                   \
  if (!::tv::testkit::HaveFixtures())                                \
  GTEST_SKIP() << "fixtures folder " << ::tv::testkit::FixturesDir() \
               << " is missing: the files of other dBASE programs are not here"
