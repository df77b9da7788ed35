/*
 * Loads PDFium at run time and fills an Api table with its entry points. Library::Functions tries
 * each candidate in order under a mutex, binds every required symbol by name and calls
 * FPDF_InitLibrary once, on the first success; later calls return the cached table. A failed
 * attempt caches nothing and leaves a reason in failure_, so the next call tries every candidate
 * again.
 */
#include "pdfstatement/pdfium/PdfiumLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <utility>

namespace pdfium {

namespace {

// On a miss, the symbol's name is kept for the failure message and the target is left as it was.
template <typename Function>
bool Bind(void* handle, const char* name, Function& target, std::string& missing) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    missing = name;
    return false;
  }
  target = reinterpret_cast<Function>(symbol);
  return true;
}

// The && chain stops at the first missing symbol, so `missing` names just that one.
bool BindAll(void* handle, Api& api, std::string& missing) {
  return Bind(handle, "FPDF_InitLibrary", api.FPDF_InitLibrary, missing) &&
         Bind(handle, "FPDF_DestroyLibrary", api.FPDF_DestroyLibrary, missing) &&
         Bind(handle, "FPDF_LoadDocument", api.FPDF_LoadDocument, missing) &&
         Bind(handle, "FPDF_GetLastError", api.FPDF_GetLastError, missing) &&
         Bind(handle, "FPDF_GetPageCount", api.FPDF_GetPageCount, missing) &&
         Bind(handle, "FPDF_LoadPage", api.FPDF_LoadPage, missing) &&
         Bind(handle, "FPDF_GetPageWidth", api.FPDF_GetPageWidth, missing) &&
         Bind(handle, "FPDF_GetPageHeight", api.FPDF_GetPageHeight, missing) &&
         Bind(handle, "FPDF_ClosePage", api.FPDF_ClosePage, missing) &&
         Bind(handle, "FPDF_CloseDocument", api.FPDF_CloseDocument, missing) &&
         Bind(handle, "FPDFText_LoadPage", api.FPDFText_LoadPage, missing) &&
         Bind(handle, "FPDFText_ClosePage", api.FPDFText_ClosePage, missing) &&
         Bind(handle, "FPDFText_CountChars", api.FPDFText_CountChars, missing) &&
         Bind(handle, "FPDFText_GetUnicode", api.FPDFText_GetUnicode, missing) &&
         Bind(handle, "FPDFText_GetCharBox", api.FPDFText_GetCharBox, missing) &&
         Bind(handle, "FPDFText_GetCharIndexAtPos", api.FPDFText_GetCharIndexAtPos, missing) &&
         Bind(handle, "FPDFText_CountRects", api.FPDFText_CountRects, missing) &&
         Bind(handle, "FPDFText_GetRect", api.FPDFText_GetRect, missing) &&
         Bind(handle, "FPDFText_GetBoundedText", api.FPDFText_GetBoundedText, missing) &&
         Bind(handle, "FPDFText_GetCharOrigin", api.FPDFText_GetCharOrigin, missing) &&
         Bind(handle, "FPDFText_IsGenerated", api.FPDFText_IsGenerated, missing);
}

}  // namespace

Library::Library(std::vector<std::string> candidates) : candidates_(std::move(candidates)) {}

// Built once, on the first call. The executable's folder is tried first; when that folder is
// unknown, only the bare name is tried, which dlopen looks up along the system path.
Library& Library::Shared() {
  static Library shared([] {
    std::vector<std::string> candidates;
    std::string folder = ExecutableDirectory();
    if (!folder.empty()) candidates.push_back(folder + "/" + kLibraryFileName);
    candidates.push_back(kLibraryFileName);
    return candidates;
  }());
  return shared;
}

// The lock covers the whole load, so two threads cannot both initialise PDFium.
const Api* Library::Functions() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loaded_) return &api_;
  failure_.clear();
  for (const std::string& candidate : candidates_) {
    // Without a slash dlopen searches the system's library path; a path is taken as is.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      // Each failing candidate overwrites failure_, so the reason reported is the last
      // candidate's.
      failure_ = reason != nullptr ? reason : candidate + ": cannot be loaded";
      continue;
    }
    Api api{};
    std::string missing;
    if (!BindAll(handle, api, missing)) {
      failure_ = candidate + ": the function " + missing + " is missing";
      // A library lacking any of the functions is closed again before the next candidate is tried.
      dlclose(handle);
      continue;
    }
    // The handle stays open for the life of the process: PDFium keeps global state
    // (fonts, caches) that must outlive every document.
    api.FPDF_InitLibrary();
    api_ = api;
    loaded_ = true;
    failure_.clear();
    return &api_;
  }
  if (candidates_.empty()) failure_ = std::string(kLibraryFileName) + ": no place to look for it";
  return nullptr;
}

std::string Library::Failure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

// readlink does not add a terminating NUL, hence the explicit length. An executable at /prog gives
// "/" rather than "", which the caller would drop.
std::string ExecutableDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string file(path, static_cast<size_t>(length));
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace pdfium
