// What the drivers that read a file through the engine's facade share: their command
// line (FILE and --password PW, plus options of their own) and the open, with the
// facade set up as the built-in text source sets it up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "rtl/Strings.h"

namespace facade_tool {

// Prints "TOOL: MESSAGE" on one line of stderr; the exit status of a failure.
inline int Fail(const char* tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
  return 2;
}

// Writes one page's output to stdout as soon as it is made: a long document's output is
// never held whole.
inline void Write(const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

// Reads FILE and --password PW; every other argument goes to Other with its index
// (which Other advances past the values it takes), and false from Other, a second file
// or no file at all is a usage error.
inline bool ReadArguments(int argc, char** argv, std::string& file, std::string& password,
                          const std::function<bool(const std::string&, int&)>& Other = {}) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--password" && i + 1 < argc) {
      password = argv[++i];
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else if (!Other || !Other(arg, i)) {
      return false;
    }
  }
  return !file.empty();
}

// The facade with FILE open: its handle in Handle, or 0 after the one-line message
// with the facade's error code.
inline std::unique_ptr<pdfengine::TRodevuPDFLibrary> Open(const char* tool, const std::string& file,
                                                          const std::string& password, int32_t& Handle) {
  std::unique_ptr<pdfengine::TRodevuPDFLibrary> facade = TPDFExtractorRodevu::QPFactory();
  Handle = facade->DAOpenFileReadOnly(rtl::FromUtf8(file), rtl::FromUtf8(password));
  if (Handle == 0) Fail(tool, file + ": cannot open (error " + std::to_string(facade->LastErrorCode()) + ")");
  return facade;
}

// Visit(N, page handle) for every page the facade finds, in order; pages it cannot find
// are left out. Once the facade reports that the file needs more than it keeps, the
// walk stops with the one-line message: false.
inline bool ForEachPage(const char* tool, pdfengine::TRodevuPDFLibrary& facade, int32_t Handle,
                        const std::function<void(int32_t, int32_t)>& Visit) {
  const auto tooLarge = [&] {
    if (facade.LastErrorCode() != pdfengine::kDAErrorTooLarge) return false;
    Fail(tool, "the file needs more than the engine keeps (error " + std::to_string(pdfengine::kDAErrorTooLarge) + ")");
    return true;
  };
  const int32_t pages = facade.DAGetPageCount(Handle);
  if (tooLarge()) return false;
  for (int32_t n = 1; n <= pages; ++n) {
    const int32_t page = facade.DAFindPage(Handle, n);
    if (tooLarge()) return false;
    if (page) Visit(n, page);
    if (tooLarge()) return false;
  }
  return true;
}

}  // namespace facade_tool
