// The content-stream tokenizer of the interpreter: operators, numbers, names, literal
// and hexadecimal strings, dictionaries and the array brackets, each as the exact bytes
// of the content (strings keep their parentheses and escapes, names their slash).
// Decoding a string's contents is the text-showing routine's business.
#pragma once

#include <cstdint>
#include <string_view>

namespace pdfengine {

// The next token of Content from the 1-based Position, which moves past it; an empty
// view at the end. The token is a view into Content (nothing is copied), valid as long
// as Content is. White space and comments before it are skipped.
//
// Content beyond 2^31 - 2 bytes is not reached: positions are 32-bit as the
// interpreter keeps them.
std::string_view NextToken(std::string_view Content, int32_t& Position);

}  // namespace pdfengine
