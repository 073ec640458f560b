#pragma once
// The two global skin functions every window uses, and the small shared
// pieces of the skinned controls: colour values, fonts, control ids and the
// window a control reports to.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <cstdint>

#include "platform/messages.h"

class QPainter;
class QWidget;
class QImage;

namespace vidarc {

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b) {
  return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
QColor ColorRef(COLORREF cr);
COLORREF ToColorRef(const QColor& c);

// The colour that becomes a hole in a skinned window.
constexpr COLORREF kColourKey = 0xFF00FF;
constexpr QRgb kColourKeyRgb = 0xFFFF00FF;

// The system colours the controls fall back on, chosen to suit the skin.
enum SysColour {
  COLOR_WINDOW,         // list rows
  COLOR_WINDOWTEXT,     // default text of lists and labels
  COLOR_BTNFACE,        // label brush, check box without pictures
  COLOR_BTNTEXT,        // check box caption
  COLOR_BTNHIGHLIGHT,   // disabled caption, lower copy
  COLOR_GRAYTEXT,       // disabled caption
  COLOR_ACTIVECAPTION,  // highlighted list row
  COLOR_HIGHLIGHTTEXT,  // text of a highlighted list row
};
COLORREF GetSysColor(SysColour which);

// Pixel height of a font given in points: -(points x 1.33 + 0.5), as a
// positive pixel size.
int PointsToPixels(int points);
// A font of the skin. "Arial ..." is drawn with Liberation Sans (same
// metrics), "Tahoma ..." with DejaVu Sans; a face naming "Bold" is bold
// whatever the weight. Weight on the 100-900 scale (400 normal, 700 bold).
QFont MakeSkinFont(int points, int weight, const QString& face);
QFont MakeSkinFontPx(int pixelHeight, int weight, const QString& face);
// The font family that stands in for a face name.
QString SkinFontFamily(const QString& face);

// Blits a picture into rcDest. bStretch: the whole picture stretched onto
// rcDest, nCell ignored. Otherwise cell nCell copied unscaled: the source is
// rcDest's size at x = rcDest.width() x nCell, y = 0. Nothing for a null
// picture.
void DrawSkinBitmap(QPainter* pDC, const QPixmap& bitmap, const QRect& rcDest, bool bStretch, int nCell);

// A control the operator may not change (a value the record does not hold,
// a firmware row during a run) shows its picture greyed by this wash, so
// that it does not look like one that takes a click.
inline const QColor kHeldWash(0x8C, 0x94, 0xA0, 130);
// The picture with the wash over its opaque pixels.
QImage GreyedPicture(const QImage& img);

// Makes a top-level window partly transparent (alpha 0-255) and turns every
// magenta (0xFF00FF) pixel of it into a hole, also at alpha 255. The holes
// follow what the window draws: call UpdateColourKeyMask after its look
// changes (CSkinDialog does it on show and resize). Returns false for a null
// window; a platform without window opacity still gets the holes.
bool SetWindowOpacity(QWidget* hWnd, uint8_t byAlpha);
// Recomputes the holes of a window that SetWindowOpacity configured.
void UpdateColourKeyMask(QWidget* w);
// The region of an image without its magenta pixels.
QRegion RegionWithoutColour(const QImage& image, QRgb key);

// Control ids (the dialog template's ids) live on the widget.
void SetDlgCtrlID(QWidget* w, int id);
int GetDlgCtrlID(const QWidget* w);  // 0 when none
// A widget with a message port announces its handle here, so that its child
// controls can post to it.
void SetWindowHandle(QWidget* w, HWND hwnd);
HWND GetWindowHandle(const QWidget* w);
// The handle of the nearest ancestor of w (w excluded) that has a port;
// kNoWindow when none.
HWND FindMessageTarget(const QWidget* w);
// What a control sends as "its window handle" in a message parameter: the
// widget's address, which its owner compares with its member controls.
inline WPARAM WidgetHandle(const QWidget* w) { return reinterpret_cast<WPARAM>(w); }

}  // namespace vidarc
