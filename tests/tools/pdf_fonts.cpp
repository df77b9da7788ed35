// Dumps the engine's analysis of the fonts a PDF page uses, code by code, so that a
// script can compare it with other readers' text and widths.
//
//   pdf_fonts FILE [--password PW] [--page N]
//
// For every font resource of every page (or of page N), one block as FontsDump.h
// describes it. Without --password the empty password is tried. A font whose analysis
// fails gets its font line without code lines and a message on stderr. Exit status 0
// on success, 2 with a one-line message on stderr when the file cannot be opened, the
// page does not exist or the arguments are wrong.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontsDump.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

using namespace pdfengine;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pdf_fonts: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: pdf_fonts FILE [--password PW] [--page N]");
  const std::string file = argv[1];
  std::string password;
  int32_t page = 0;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Fail("missing value after " + option);
    if (option == "--password") {
      password = argv[i + 1];
    } else if (option == "--page") {
      page = ZEVStrToIntDef(argv[i + 1], 0);
      if (page < 1) return Fail(std::string("not a page number: ") + argv[i + 1]);
    } else {
      return Fail("unknown option " + option);
    }
  }
  try {
    TRevuzIZOLink link(ZEVUTF8Decode(file), ZEVUTF8Decode(password), true);
    if (!link.FOkay || !link.FDoc) return Fail("cannot open " + file);
    TRevuzIZODocument& doc = *link.FDoc;
    const int32_t count = doc.PageCount();
    if (page > count) return Fail(file + " has no page " + std::to_string(page));
    TPDFFontCollection fonts;
    fonts_dump::SetUpCollection(fonts, doc);
    const auto report = [](const std::string& message) { std::fprintf(stderr, "pdf_fonts: %s\n", message.c_str()); };
    for (int32_t n = page ? page : 1; n <= (page ? page : count); ++n) {
      TPDFIndRef* ref = doc.FindPage(n);
      if (!ref) continue;
      const std::string blocks = fonts_dump::DumpPage(doc, fonts, ref, report);
      std::fwrite(blocks.data(), 1, blocks.size(), stdout);
    }
  } catch (const std::exception& e) {
    return Fail(file + ": " + e.what());
  }
  return 0;
}
