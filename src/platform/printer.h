#pragma once
// The system's default printer, taken without showing a dialog (what the
// print dialog's return-default mode gives). A job on it is drawn with a
// QPainter; QPrinter needs no widget.
#include <QPrinter>
#include <memory>

namespace vidarc {

// Null when the system has no default printer.
std::unique_ptr<QPrinter> OpenDefaultPrinter();

}  // namespace vidarc
