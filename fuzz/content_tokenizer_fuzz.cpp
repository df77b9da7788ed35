// The content-stream tokenizer over any bytes: every token is a non-empty view inside
// the content, the position only moves forward, and the end comes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  int32_t position = 1;
  size_t tokens = 0;
  for (;;) {
    const int32_t before = position;
    const std::string_view token = NextToken(content, position);
    if (token.empty()) break;
    if (position <= before) std::abort();
    if (token.data() < content.data() || token.data() + token.size() > content.data() + content.size()) std::abort();
    if (++tokens > size) std::abort();
  }
  if (position != static_cast<int32_t>(size) + 1) std::abort();
  return 0;
}
