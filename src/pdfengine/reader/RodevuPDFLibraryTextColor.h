// The colour of a text run as the interpreter hands it to the text funnel.
#pragma once

#include <string>
#include <vector>

namespace pdfengine {

struct TPDFTextColor {
  // The colour key: "#RRGGBB", or eight hexadecimal digits without "#" for CMYK
  // output. Runs with different keys never join one text block (unless the funnel
  // ignores colours), so the key is compared byte for byte.
  std::string HexColor;
  // 3 (RGB) or 4 (CMYK) components from 0 to 1.
  std::vector<double> Color;
};

}  // namespace pdfengine
