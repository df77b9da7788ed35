#pragma once
// Runs one of the test tools the way later checks call them: the program from the build's
// bin folder with the arguments given, its standard output and error caught.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace tool_run {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the tool was built (it is not in every build).
inline bool Built(const std::string& tool) {
  return std::ifstream(std::string(STAVRENE_BIN_DIR) + "/" + tool).good();
}

inline ToolRun Run(const std::string& tool, const std::string& arguments) {
  const std::string err_file = testing::TempDir() + tool + "_err.txt";
  const std::string command =
      std::string(STAVRENE_BIN_DIR) + "/" + tool + " " + arguments + " 2>" + err_file;
  ToolRun run{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFile(err_file);
  std::remove(err_file.c_str());
  return run;
}

}  // namespace tool_run
