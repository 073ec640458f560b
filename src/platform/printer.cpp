/*
 * Wraps the system's default printer in a high-resolution QPrinter, or returns null when there is
 * none.
 */
#include "platform/printer.h"

#include <QPrinterInfo>

namespace vidarc {

std::unique_ptr<QPrinter> OpenDefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace vidarc
