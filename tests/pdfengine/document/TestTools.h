// Running the test drivers of tests/tools as later checks call them: by name, with
// arguments, reading their exit status and both outputs.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../reader/FilterOracles.h"

namespace pdfengine::testing_support {

struct ToolRun {
  int status;
  std::string out, err;
};

// Args go to the shell as written (quote file names).
inline ToolRun RunTestTool(const std::string& tool, const std::string& args) {
  const auto out = TempFile(tool + "_out");
  const auto err = TempFile(tool + "_err");
  const int raw = std::system(
      (std::string(STAVRENE_BIN_DIR) + "/" + tool + " " + args + " >" + out.string() + " 2>" + err.string()).c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// A failed run: exit status 2, nothing on stdout, and one line on stderr that holds
// Message.
inline void ExpectFailure(const ToolRun& run, const std::string& message) {
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

inline std::string PageTreeFixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/document/pagetree/" + name + ".pdf";
}

}  // namespace pdfengine::testing_support
