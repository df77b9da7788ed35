// Runs for the text funnel's tests, handed over as the text-showing operators hand them.
#pragma once

#include <string>
#include <vector>

#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

namespace pdfengine::funnel_runs {

inline const TPDFTextColor kBlack{"#000000", {0, 0, 0}};
inline const TPDFTextColor kRed{"#FF0000", {1, 0, 0}};
inline const TPDFTextColor kBlue{"#0000FF", {0, 0, 1}};

inline std::string Narrow(const std::u16string& Text) { return std::string(Text.begin(), Text.end()); }
inline std::u16string Wide(const std::string& Text) { return std::u16string(Text.begin(), Text.end()); }

// A run as the text-showing operators hand it over: characters of equal advance, the
// box as high as the font size. Values are chosen so that all sums are exact.
struct TestRun {
  std::string text;
  double x = 100;
  double y = 500;
  double size = 10;
  double advance = 5;  // per character
  std::string font = "F1";
  TPDFTextColor color = kBlack;
  TPDFXForm mat{};
};

inline void Add(TPDFTextFunnel& Funnel, const TestRun& Run) {
  std::vector<double> offsets;
  for (size_t i = 0; i < Run.text.size(); ++i)
    offsets.push_back(Run.x + static_cast<double>(i) * Run.advance);
  Funnel.AddText(Run.mat, Wide(Run.text), Run.color, Run.font, Run.size, Run.x, Run.y,
                 Run.advance * static_cast<double>(Run.text.size()), Run.size, offsets);
}

inline std::vector<std::string> Texts(const TPDFTextFunnel& Funnel) {
  std::vector<std::string> texts;
  for (const TPDFTextFunnelBlock& block : Funnel.Blocks()) texts.push_back(Narrow(block.Text));
  return texts;
}

using Strings = std::vector<std::string>;
using Doubles = std::vector<double>;

}  // namespace pdfengine::funnel_runs
