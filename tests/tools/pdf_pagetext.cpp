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
// it) or the arguments are wrong.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "rtl/Strings.h"

using pdfengine::TRodevuPDFLibrary;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pdf_pagetext: %s\n", message.c_str());
  return 2;
}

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
  const char* const usage = "usage: pdf_pagetext FILE [--password PW] --option N";
  std::string file;
  std::string password;
  int32_t option = 0;
  bool haveOption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password" && i + 1 < argc) {
      password = argv[++i];
    } else if (arg == "--option" && i + 1 < argc && !haveOption) {
      if (!ParseOption(argv[++i], option)) return Fail(usage);
      haveOption = true;
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else {
      return Fail(usage);
    }
  }
  if (file.empty() || !haveOption) return Fail(usage);

  const std::unique_ptr<TRodevuPDFLibrary> facade = TPDFExtractorRodevu::QPFactory();
  const int32_t h = facade->DAOpenFileReadOnly(rtl::FromUtf8(file), rtl::FromUtf8(password));
  if (h == 0) return Fail(file + ": cannot open (error " + std::to_string(facade->LastErrorCode()) + ")");
  std::string out;
  const int32_t pages = facade->DAGetPageCount(h);
  for (int32_t n = 1; n <= pages; ++n) {
    const int32_t page = facade->DAFindPage(h, n);
    if (page == 0) continue;
    out += "page\t" + std::to_string(n) + "\n" + rtl::ToUtf8(facade->DAExtractPageText(h, page, option));
  }
  facade->DACloseFile(h);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
