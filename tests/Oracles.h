// The oracles the tests compare with (qpdf, poppler, PDFium, mupdf, fontTools, FreeType,
// Ghostscript, libofx, the glyph list and fonts of Debian's packages, the test tools of
// the build) and the shared corpus beside the clone: where the corpus is, and what a test
// does when one of them is missing. A developer's machine may lack them, so there the
// test skips. CI (CI=true) runs scripts/bootstrap, which installs every oracle, and lays
// the shared folder beside the clone, so there a missing one is a broken set-up that a
// skip would hide: the test fails instead.
//
// Needs no test framework of its own: MISSING_ORACLE expands to GoogleTest's macros and
// QMISSING_ORACLE to Qt Test's where they are used.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace test_oracles {

// Whether every oracle and the shared corpus must be there (a CI run).
inline bool Required() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value(ci);
  return !value.empty() && value != "0" && value != "false";
}

inline bool HaveCommand(const std::string& Name) {
  return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0;
}

// The environment's Variable when set (a work tree elsewhere than beside the shared
// folder), else the folder the build names.
inline std::filesystem::path SharedFolder(const char* Variable, const char* BuildDefault) {
  const char* env = std::getenv(Variable);
  return std::filesystem::path(env != nullptr && *env != '\0' ? env : BuildDefault);
}

#ifdef STAVRENE_CORPUS
// The shared corpus of public sample files (../shared/corpus).
inline std::filesystem::path Corpus() { return SharedFolder("STAVRENE_CORPUS", STAVRENE_CORPUS); }
#endif
#ifdef STAVRENE_CASES
// Files of other readers' test suites once read wrongly (../shared/cases).
inline std::filesystem::path Cases() { return SharedFolder("STAVRENE_CASES", STAVRENE_CASES); }
#endif

}  // namespace test_oracles

// Leaves the test, or the void function it is in, for want of an oracle or of the
// corpus: skipped on a developer's machine, failed in CI. Message may be a << chain.
#define MISSING_ORACLE(Message)                                                               \
  do {                                                                                        \
    if (::test_oracles::Required()) {                                                         \
      GTEST_FAIL() << Message << " (CI=true: every oracle and the corpus must be there)";     \
    } else {                                                                                  \
      GTEST_SKIP() << Message;                                                                \
    }                                                                                         \
  } while (0)

// The same for Qt Test functions; Message is a plain C string.
#define QMISSING_ORACLE(Message)        \
  do {                                  \
    if (::test_oracles::Required()) {   \
      QFAIL(Message);                   \
    } else {                            \
      QSKIP(Message);                   \
    }                                   \
  } while (0)
