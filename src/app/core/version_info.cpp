#include "app/core/version_info.h"

#include <fstream>

#include "rtl/Strings.h"

std::u16string VersionText(const std::string& originFile) {
  std::ifstream in(originFile, std::ios::binary);
  if (!in) return BaseVersion;
  // The first line is all we need; a line far longer is no version suffix anyway.
  std::string bytes(4096, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  bytes = bytes.substr(0, bytes.find_first_of("\r\n"));
  std::u16string line = rtl::FromUtf8(bytes);
  line = rtl::Copy(line, 1, 50);
  if (!line.empty() && line.back() >= 0xD800 && line.back() <= 0xDBFF) line.pop_back();  // half a pair
  line = rtl::Trim(line);
  if (line.empty()) return BaseVersion;
  return std::u16string(BaseVersion) + u"-" + line;
}
