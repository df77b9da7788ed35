// Dumps the text of every page of a PDF file as the engine's facade gives it for one
// text-extraction option, opened the way the built-in text source opens it (the same
// extraction options).
//
//   pdf_pagetext FILE [--password PW] --option N
//
// For every page the facade finds, a line
//   page<TAB>N
// then the page's text exactly as the facade returns it for option N, in UTF-8 (its
// lines end in CR LF; an empty text adds nothing). Options 3 to 6 give comma-separated
// records of the blocks (4 and 6 split into words, 5 and 6 with character widths), 7
// laid-out lines, 8 the blocks' text one per line; other numbers give empty texts.
// Without --password the empty password is tried. Exit status 0 on success, 2 with a
// one-line message on stderr when the file cannot be opened (the facade's error code in
// it), the arguments are wrong, or the facade reports that the file needs more than it
// keeps (after the pages read before).

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "FacadeTool.h"

using pdfengine::TRodevuPDFLibrary;

namespace {

bool ParseOption(const std::string& text, int32_t& option) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    return false;
  option = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const tool = "pdf_pagetext";
  std::string file;
  std::string password;
  int32_t option = 0;
  bool haveOption = false;
  const auto readOption = [&](const std::string& arg, int& i) {
    if (arg != "--option" || i + 1 >= argc || haveOption) return false;
    haveOption = ParseOption(argv[++i], option);
    return haveOption;
  };
  if (!facade_tool::ReadArguments(argc, argv, file, password, readOption) || !haveOption)
    return facade_tool::Fail(tool, "usage: pdf_pagetext FILE [--password PW] --option N");
  int32_t h = 0;
  const std::unique_ptr<TRodevuPDFLibrary> facade = facade_tool::Open(tool, file, password, h);
  if (h == 0) return 2;
  const bool whole = facade_tool::ForEachPage(tool, *facade, h, [&](int32_t n, int32_t page) {
    facade_tool::Write("page\t" + std::to_string(n) + "\n" + rtl::ToUtf8(facade->DAExtractPageText(h, page, option)));
  });
  facade->DACloseFile(h);
  return whole ? 0 : 2;
}
