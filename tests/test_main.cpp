// Entry point of every GoogleTest program: each test process gets a temporary folder
// of its own (testing::TempDir() reads TEST_TMPDIR), so tests that ctest runs side by
// side, or two checkouts tested at once, never write to the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  std::string pattern = base + "/stavrene-test-XXXXXX";
  const char* dir = mkdtemp(pattern.data());
  if (dir != nullptr) setenv("TEST_TMPDIR", (std::string(dir) + "/").c_str(), 1);

  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();

  if (dir != nullptr) std::filesystem::remove_all(dir, ec);
  return result;
}
