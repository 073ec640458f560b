/*
 * Implements the shared base of the local search window's panels. It places the panel and gives it
 * its id, paints its skin, filters dialog keys, and makes the panels' skinned text buttons in one
 * common style.
 */
#include "app/localpanel.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"

namespace vidarc {

CLocalToolPanel::CLocalToolPanel(QWidget* parent, ILocalPanelHost& host, int templateId, uint32_t skinId)
    : QWidget(parent), m_host(host), m_nSkin(skinId) {
  setGeometry(kLocalPanelX, kLocalPanelY, kLocalPanelW, kLocalPanelH);
  SetDlgCtrlID(this, templateId);
}

void CLocalToolPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // When the skin bitmap cannot be loaded, the panel is filled with a flat colour instead of
  // staying unpainted.
  const QPixmap skin = ResBitmap(m_nSkin);
  if (!skin.isNull())
    DrawSkinBitmap(&p, skin, rect(), true, 0);
  else
    p.fillRect(rect(), ColorRef(0x403830));
}

void CLocalToolPanel::keyPressEvent(QKeyEvent* e) {
  // Return and Escape never end the window through a panel; Alt+F4 is eaten.
  if (PreTranslateDialogKeys(e) != DialogKey::kPassOn) {
    // Accepting the event stops Qt from passing the key on to the parent window.
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

CSkinTextButton* CLocalToolPanel::MakeButton(int id, uint32_t textId, QRect r) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(kLocalPanelButtons);
  b->setGeometry(r);
  b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
  b->SetText(0, ResText(textId), true);
  return b;
}

}  // namespace vidarc
