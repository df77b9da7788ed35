/*
 * Holds the one process-wide settings object, built on first use.
 */
#include "rtl/FormatSettings.h"

namespace rtl {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

void ResetFormatSettings() { FormatSettings() = TFormatSettings(); }

}  // namespace rtl
