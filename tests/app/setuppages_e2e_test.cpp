// The Display, Event and Rec setup pages end to end: the main window logs in to
// the simulated recorder, RSetup opens the real setup frame, the test drives
// its pages as an operator does and presses OK; the recorder gets exactly
// the fixture plus the edits (DB_UPDATE_REQ, checked with zlib's CRC-32),
// keeps them for the next RSetup, and tells the client of the new camera
// names and covert cameras (DB_CHANGE). The test mail goes out with unsaved
// edits; its refusal shows the status box; the mail texts are found in no
// file the client writes and nowhere on standard error.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "app/maindisplayowner.h"
#include "app/mainsetup.h"
#include "config_sim.h"
#include "configfixtures.h"
#include "ffdecode.h"
#include "app/mainstatus.h"
#include "media/decode/h264header.h"
#include "media/decode/pixel.h"
#include "media/display/screenwnd.h"
#include "util/session.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "setup/frame/pages/pagewindows.h"
#include "setup/frame/setupwindows.h"
#include "setup/record/recordviews.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "uitest.h"
#include "util/bytes.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

using Bytes = std::vector<uint8_t>;

// The real frame, run without a loop of its own: it opens, `drive` works its
// pages, then OK (or Cancel when `drive` says so).
class DrivenFrame : public CRemoteSetupDlg {
 public:
  using Drive = std::function<bool(DrivenFrame&)>;  // true: OK
  DrivenFrame(const CRemoteSetupDlg::Links& owner, ConfigRecord record, uint8_t alpha, Drive drive)
      : CRemoteSetupDlg(owner, std::move(record), alpha), m_drive(std::move(drive)) {}
  int DoModal() override {
    OnInitDialog();
    show();
    QCoreApplication::processEvents();
    const bool ok = m_drive(*this);
    if (ok)
      OnOK();
    else
      OnCancel();
    return ok ? IDOK : IDCANCEL;
  }
  void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    test::Press(w, QPoint(5, 5));
    test::Release(w, QPoint(5, 5));
    QCoreApplication::processEvents();
  }
  void Menu(SetupMenu m, int id) {
    if (!CRemoteSetupDlg::Menu(m)) Click(Tab(m));
    Click(CRemoteSetupDlg::Menu(m)->Button(id));
  }
  template <class T>
  T* At(SetupSlot s, int id) {
    auto* page = dynamic_cast<CSetupPageWnd*>(Slot(s));
    return page ? page->Control<T>(id) : nullptr;
  }
  void Choose(int index) {
    auto* pick = qobject_cast<CSetupPickListDlg*>(Slot(SetupSlot::kPickList));
    ASSERT_NE(pick, nullptr);
    Click(pick->Label(index));
  }
  static void Type(QWidget* w, const std::string& text) {
    ASSERT_NE(w, nullptr);
    for (char c : text) test::KeyDown(w, c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, false, QString(QChar(c)));
    QCoreApplication::processEvents();
  }

 private:
  Drive m_drive;
};

uint32_t ZlibCrc(const uint8_t* p, size_t n) { return uint32_t(crc32(crc32(0L, Z_NULL, 0), p, uInt(n))); }

// The fixture with texts written in at their offsets: the expected record.
Bytes With(Bytes record, const std::vector<std::pair<size_t, std::string>>& edits) {
  for (const auto& [at, text] : edits) std::copy(text.begin(), text.end(), record.begin() + long(at));
  return record;
}

class SetupPagesE2E : public test::RecorderFixture {
 protected:
  void Use(const char* fixture, uint8_t product) {
    original = test::FixtureBytes(fixture);
    m_sim.config().SetRecord(original);
    m_sim.profile().hello.product_number = product;
    m_sim.profile().noticesAtLogin = true;
    m_sim.live().fps = 2;
  }
  // RSetup with `drive` working the frame; waits for the exchange to end.
  void Setup(DrivenFrame::Drive drive) {
    PartsOf(*dlg).RemoteSetup().SetFrameFactory([drive](const CRemoteSetupDlg::Links& o, ConfigRecord record, uint8_t alpha) {
      return std::make_unique<DrivenFrame>(o, std::move(record), alpha, drive);
    });
    const size_t asked = m_sim.MessagesOf(DB_INFO_REQ).size();
    Click(IDC_RSETUP);
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == asked + 1; }));
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && !dlg->Connection()->Session().IsDbRequestPending(); }));
  }
  // The record of the one accepted update, its CRC checked.
  Bytes Update() {
    const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
    EXPECT_EQ(up.size(), 1u);
    if (up.size() != 1) return {};
    const Bytes& p = up[0].payload;
    EXPECT_EQ(GetBE32(p.data()), ZlibCrc(p.data() + 4, p.size() - 4));
    return Bytes(p.begin() + 4, p.end());
  }
  Bytes original;
};

}  // namespace

TEST_F(SetupPagesE2E, DisplayEditsReachTheRecorderAndComeBack) {
  Use("display-3-14", 5);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  Setup([](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 451);
    auto* covert = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kCameraCovert));
    EXPECT_NE(covert, nullptr);
    if (covert) f.Click(covert->OnButton(1));
    f.Menu(SetupMenu::kDisplay, 452);
    DrivenFrame::Type(f.At<CNameEdit>(SetupSlot::kCameraName, 530), "z");
    f.Menu(SetupMenu::kDisplay, 453);
    f.Click(f.At<CSkinTextButton>(SetupSlot::kSequence, 590));  // one pane
    return true;
  });
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_EQ(Update(), With(original, {{73, "\x01"}, {95, "Z"}, {600, std::string(1, '\0')}}));
  // The recorder's notice: the new name and covert camera reach the session.
  CScreenNet* net = dlg->Connection();
  ASSERT_TRUE(Pump([&] { return net->Session().CameraName(0) == "cam oneZ"; }));
  ASSERT_TRUE(Pump([&] { return (net->Session().CovertMask() & 0x0002) != 0; }));
  // The next RSetup shows what the recorder kept; Cancel sends nothing.
  bool seen = false;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 452);
    CNameEdit* e = f.At<CNameEdit>(SetupSlot::kCameraName, 530);
    seen = e && e->text() == "cam oneZ";
    f.Menu(SetupMenu::kDisplay, 451);
    auto* covert = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kCameraCovert));
    seen = seen && covert && covert->OnButton(1)->GetState() == 1;
    return false;
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(m_sim.MessagesOf(DB_UPDATE_REQ).size(), 1u);
}

// The panes name each camera as the recorder's Camera name page does: from
// the login on (the recorder's notice carries its record's titles) and after
// a save that changes a title (the recorder's notice after it).
TEST_F(SetupPagesE2E, ThePanesNameTheCamerasAsTheCameraNamePageDoes) {
  m_sim.profile().noticesAtLogin = true;
  m_sim.live().fps = 2;
  constexpr int kCamera = 3;
  // The caption's first line: the name, then the picture's size.
  auto caption = [&] {
    std::string line1, line2;
    dlg->Display()->Osd().GetCaption(kCamera, &line1, &line2, nullptr, nullptr);
    return line1;
  };
  auto paneName = [&] {
    const std::string line1 = caption();
    const size_t size = line1.rfind(' ');
    return size == std::string::npos ? line1 : line1.substr(0, size);
  };
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone() && !caption().empty(); }));
  std::string atLogin = paneName(), onPage;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 452);
    CNameEdit* e = f.At<CNameEdit>(SetupSlot::kCameraName, 530 + kCamera);
    EXPECT_NE(e, nullptr);
    if (!e) return false;
    onPage = TextToBytes(e->text());
    DrivenFrame::Type(e, "x");
    return true;
  });
  EXPECT_EQ("CAM 04", onPage) << "the record's title";
  EXPECT_EQ(onPage, atLogin) << "the pane's name at login";
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_TRUE(Pump([&] { return paneName() == "CAM 04X"; })) << paneName();
}

// A record shorter than its version implies: the rows past its end look
// disabled, open no pick list and take no click, and what was edited inside
// it arrives.
TEST_F(SetupPagesE2E, AShortRecordOfAHighVersionOffersOnlyTheFieldsItHas) {
  Use("display-3-23", 5);
  original.resize(5000);  // 5124 on (5124, 5421, 10224-10230) lies past it
  m_sim.config().SetRecord(original);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  struct Row {
    FieldId field;
    bool held;
    bool enabled = false;  // what the row's controls show
    bool listOpened = false;
    int onLook = -1;
  };
  std::vector<Row> rows = {{FieldId::kDisplayList636, true},    {FieldId::kDisplayOnOff637, true},
                           {FieldId::kDisplayList10228, false}, {FieldId::kDisplayOnOff10229, false},
                           {FieldId::kDisplayList5124, false},  {FieldId::kDisplayOnOff10230, false}};
  int offLook637 = -1;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 454);
    auto* page = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kDisplayOption));
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    test::Shot(page, "display-option-short.png");
    for (Row& r : rows) {
      int line = -1;
      for (size_t i = 0; i < page->Lines().size(); ++i)
        if (page->Lines()[i].field && page->Lines()[i].field->field == r.field) line = int(i);
      EXPECT_GE(line, 0) << int(r.field);
      if (line < 0) continue;
      if (CSkinLabel* value = page->ValueLabel(line)) {
        r.enabled = value->isEnabled() && page->NameLabel(line)->isEnabled();
        f.Click(value);  // the pick list opens under an offered value only
        r.listOpened = f.Slot(SetupSlot::kPickList) != nullptr;
        if (r.listOpened) {  // a click on the page's background closes it
          test::Press(page, QPoint(390, 380));
          test::Release(page, QPoint(390, 380));
        }
      } else {
        r.enabled = page->OnButton(line)->IsButtonEnabled() && page->OffButton(line)->IsButtonEnabled() &&
                    page->Check(line)->isEnabled() && page->NameLabel(line)->isEnabled();
        f.Click(page->OnButton(line));
        r.onLook = page->OnButton(line)->GetState();
      }
    }
    for (size_t i = 0; i < page->Lines().size(); ++i)
      if (page->Lines()[i].field && page->Lines()[i].field->field == FieldId::kDisplayOnOff637) {
        f.Click(page->OffButton(int(i)));  // 637: held 1
        offLook637 = page->OffButton(int(i))->GetState();
      }
    return true;
  });
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "field " << int(r.field));
    EXPECT_EQ(r.enabled, r.held);
    if (r.onLook >= 0) EXPECT_EQ(r.onLook, r.held ? 1 : CSkinButton::kDisabled);
    else EXPECT_EQ(r.listOpened, r.held);
  }
  EXPECT_EQ(offLook637, 1);
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_EQ(Update(), With(original, {{637, std::string(1, '\0')}}));
}

TEST_F(SetupPagesE2E, EventEditsTestMailAndItsRefusalKeepingTheMailTextsSecret) {
  const std::string marker = "zq7mark";
  Use("event-3-19", 8);
  testing::internal::CaptureStderr();
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  int boxesAfterAck = -1, boxesAfterNack = -1;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kEvent, 450);
    for (int edit : {530, 532, 533}) DrivenFrame::Type(f.At<CNameEdit>(SetupSlot::kMailSetup, edit), marker);
    // The test mail with the unsaved edits; the answer is silent.
    const int before = m_boxesClosed;
    f.Click(f.At<CSkinTextButton>(SetupSlot::kMailSetup, 482));
    EXPECT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(SEND_TEST_MAIL_REQ).size() == 1; }));
    Pump([] { return false; }, 300);
    boxesAfterAck = m_boxesClosed - before;
    // Refused with reason 7: the refusal box.
    m_sim.EditProfile([](sim::Profile& p) { p.testMailRefusal = 7; });
    f.Click(f.At<CSkinTextButton>(SetupSlot::kMailSetup, 482));
    EXPECT_TRUE(Pump([&] { return m_boxesClosed > before; }));
    boxesAfterNack = m_boxesClosed - before;
    // The third type's duration: "90".
    f.Menu(SetupMenu::kEvent, 453);
    f.Click(f.At<CSkinLabel>(SetupSlot::kEventAction3, 795));
    f.Choose(4);
    return true;
  });
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_EQ(boxesAfterAck, 0);
  EXPECT_EQ(boxesAfterNack, 1);
  const Bytes expect = With(original, {{3528, marker + '\0'},
                                       {3768, marker + '\0'},
                                       {3912, marker + '\0'},
                                       {4464, std::string("\0\0\0\x5A", 4)}});
  EXPECT_EQ(Update(), expect);
  const auto mails = m_sim.MessagesOf(SEND_TEST_MAIL_REQ);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].payload, Bytes(expect.begin() + 3512, expect.begin() + 4028));

  // Log out; the marker is in no file of the data folder or the settings,
  // and nowhere on standard error.
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(marker), std::string::npos);
  QDirIterator files(QString::fromStdString(root), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int scanned = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(marker))) << file.fileName().toStdString();
    ++scanned;
  }
  EXPECT_GT(scanned, 0) << "the client writes its settings and log there";
}

// A recorder of 4, 8 or 16 channels, for an account with or without the
// right to see covert cameras: All Check and On on the covert page make every
// shown camera covert (bytes 72 + c below the channel count, no byte above),
// the recorder keeps it and tells the client, and the display hides those
// cameras from the account without the right only.
struct CovertCase {
  uint8_t channels;
  bool maySeeCovert;
};

class CovertSaved : public SetupPagesE2E, public ::testing::WithParamInterface<CovertCase> {};

TEST_P(CovertSaved, HidesTheShownCamerasFromAnAccountWithoutTheRight) {
  const CovertCase c = GetParam();
  Use("display-3-14", 5);
  m_sim.profile().hello.channel_num = c.channels;
  m_sim.profile().accounts[0].rights[kRightCovert] = c.maySeeCovert ? 1 : 0;
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  size_t rows = 0;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 451);
    auto* covert = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kCameraCovert));
    EXPECT_NE(covert, nullptr);
    if (!covert) return false;
    rows = covert->Lines().size();
    f.Click(covert->AllCheckButton());
    f.Click(covert->OnButton(0));
    return true;
  });
  EXPECT_EQ(rows, size_t(c.channels));
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  Bytes expected = original;
  for (int ch = 0; ch < c.channels; ++ch) expected[72 + size_t(ch)] = 1;
  EXPECT_EQ(Update(), expected);

  CScreenNet* net = dlg->Connection();
  const uint16_t shown = uint16_t((1u << c.channels) - 1);
  ASSERT_TRUE(Pump([&] { return (net->Session().CovertMask() & shown) == shown; }));
  ASSERT_TRUE(Pump([&] { return (net->Session().HiddenMask() & shown) == (c.maySeeCovert ? 0 : shown); }));
  for (int ch = 0; ch < c.channels; ++ch)
    EXPECT_EQ(dlg->Display()->Layout().IsChannelHidden(ch), !c.maySeeCovert) << "camera " << ch;
}

INSTANTIATE_TEST_SUITE_P(Profiles, CovertSaved,
                         ::testing::Values(CovertCase{4, false}, CovertCase{8, false}, CovertCase{8, true},
                                           CovertCase{16, true}),
                         [](const ::testing::TestParamInfo<CovertCase>& i) {
                           return std::to_string(i.param.channels) + (i.param.maySeeCovert ? "WithRight" : "WithoutRight");
                         });

// ---- Rec menu: the motion region over the live picture, and the week ----------

namespace {

// FFmpeg's decode of the last frame the recorder sent for a channel: the
// frames from the last key frame on, the first behind the parameter sets the
// client puts in front of a stream (the recorder sends none).
Bytes LastSentPicture(const sim::CRecorderSim& s, int channel) {
  const int64_t last = s.LiveLastIndex(channel);
  if (last < 0) return {};
  int64_t key = last;
  while (key > 0 && !s.LiveFrameIsKey(channel, uint64_t(key))) --key;
  CH264HeaderWriter headers;
  uint8_t ps[CH264HeaderWriter::kMaxHeaderLength];
  size_t n = 0;
  if (!headers.MakeHeaders(s.live().width, s.live().height, ps, sizeof ps, &n)) return {};
  std::vector<Bytes> packets;
  for (int64_t i = key; i <= last; ++i) {
    Bytes data = s.LiveFrameData(channel, uint64_t(i));
    if (i == key) data.insert(data.begin(), ps, ps + n);
    packets.push_back(std::move(data));
  }
  const auto pictures = streamgen::FfmpegDecode(AV_CODEC_ID_H264, packets, s.live().width, s.live().height);
  if (pictures.size() != packets.size()) {
    ADD_FAILURE() << "FFmpeg gave " << pictures.size() << " pictures of " << packets.size() << " frames from " << key
                  << " to " << last;
    return {};
  }
  return pictures.back();
}

// An I420 picture through the display's colour conversion, without its top
// 8 lines (blue, green, red bytes, top row first). The decoders hand the
// display planar pictures in both draw modes, and a still is converted from
// them by the display's own conversion (itself checked against libswscale
// in the media tests).
QImage StillOf(const Bytes& i420, int w, int h) {
  Bytes bgr(size_t(w) * h * 3);
  const uint8_t* y = i420.data();
  const uint8_t* u = y + size_t(w) * h;
  const uint8_t* v = u + size_t(w / 2) * (h / 2);
  YuvToRgb24(bgr.data(), w, y, u, v, w, w / 2, w, h);
  return QImage(bgr.data() + size_t(w) * 8 * 3, w, h - 8, w * 3, QImage::Format_BGR888).copy();
}

// The tint of the grid's selected cells: blue down by 80, green and red up
// by 80, each held within 0-255.
QImage Tinted(QImage img) {
  for (int yy = 0; yy < img.height(); ++yy) {
    uint8_t* p = img.scanLine(yy);
    for (int x = 0; x < img.width(); ++x, p += 3) {
      p[0] = p[0] >= 80 ? uint8_t(p[0] - 80) : 0;
      p[1] = p[1] < 176 ? uint8_t(p[1] + 80) : 255;
      p[2] = p[2] < 176 ? uint8_t(p[2] + 80) : 255;
    }
  }
  return img;
}

// The grid as it must look: the picture stretched over it, and in every
// cell that is on the tinted picture's part under the cell (each non-zero
// side scaled from the grid's size to the picture's, truncated).
QImage ExpectedGrid(const QImage& plain, const CAreaCellList& cells, QSize size) {
  const QImage tinted = Tinted(plain);
  QImage out(size, QImage::Format_RGB32);
  QPainter p(&out);
  p.drawImage(QRect(QPoint(0, 0), size), plain);
  auto sx = [&](int v) { return v == 0 ? 0 : v * plain.width() / size.width(); };
  auto sy = [&](int v) { return v == 0 ? 0 : v * plain.height() / size.height(); };
  for (const AreaCell& c : cells.Cells()) {
    if (c.state != 1) continue;
    const CellRect& r = c.rect;
    p.drawImage(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), tinted,
                QRect(sx(r.left), sy(r.top), sx(r.right) - sx(r.left), sy(r.bottom) - sy(r.top)));
  }
  return out;
}

// Pixels inside the cells (their frames left out) that differ.
int GridMismatches(const QImage& shown, const QImage& want, const CAreaCellList& cells) {
  int bad = 0;
  for (const AreaCell& c : cells.Cells())
    for (int y = c.rect.top + 2; y < c.rect.bottom - 2; ++y)
      for (int x = c.rect.left + 2; x < c.rect.right - 2; ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) ++bad;
  return bad;
}

struct RegionCase {
  const char* fixture;
  int height;       // of the live pictures
  int camera;       // edited on the motion region page
  int rowHeight;    // of its cells
};

class RecRegionE2E : public SetupPagesE2E, public ::testing::WithParamInterface<RegionCase> {};

}  // namespace

// The live picture under the motion region grid is the recorder's last frame
// of the camera, decoded by FFmpeg, shown whole and tinted in the cells that
// are on; a band there and one on the week reach the recorder, and the next
// login shows them.
TEST_P(RecRegionE2E, BandsOverTheLivePictureAndTheWeekReachTheRecorder) {
  const RegionCase c = GetParam();
  Use(c.fixture, 5);  // a Morvid recorder of model class 0: H.264 live video
  m_sim.live().height = c.height;
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone() && dlg->Connection()->Session().IsLiveOn(); }));
  ASSERT_TRUE(Pump([&] {
    WORD available = 0;
    dlg->Display()->Layout().GetAvailableMask(&available);
    return (available >> c.camera & 1) && dlg->Display()->Pictures().Picture(c.camera).IsValid();
  }));
  // The picture stays the same while it is compared.
  m_sim.StopLiveStream();
  Pump([] { return false; }, 300);
  const Bytes sent = LastSentPicture(m_sim, c.camera);
  ASSERT_FALSE(sent.empty());
  const QImage plain = StillOf(sent, m_sim.live().width, c.height);

  // A band over columns 2-4 of rows 1 and 2 (PAL rows: 1 to 3).
  const QPoint from(70, 40), to(160, 100);
  Bytes expected = original;
  for (size_t i = 2384; i < 2552; ++i)
    if (expected[i] > 1) expected[i] = 1;  // the week as the page shows it
  const size_t block = 768 + 99 * size_t(c.camera);
  for (size_t i = 0; i < 99; ++i)
    if (expected[block + i] > 1) expected[block + i] = 0;  // as the grid shows the camera
  for (int r = 0; r < 9; ++r)
    for (int k = 0; k < 11; ++k) {
      const int top = r * c.rowHeight, left = k * 33;
      if (top >= 288 || left + 33 <= from.x() || left >= to.x() || top + c.rowHeight <= from.y() || top >= to.y())
        continue;
      uint8_t& b = expected[block + size_t(11 * r + k)];
      b = b == 1 ? 0 : 1;
    }
  for (size_t hour : {8, 9})
    for (size_t day : {1, 2}) expected[2384 + 24 * day + hour] = 1;

  int mismatches = -1;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kRec, 453);
    auto* grid = dynamic_cast<CRecGridDlg*>(f.Slot(SetupSlot::kRecGrid2));
    EXPECT_NE(grid, nullptr);
    if (!grid) return false;
    f.Click(grid->ExtraButton());
    auto* region = dynamic_cast<CMotionRegionDlg*>(f.Slot(SetupSlot::kMotionRegion));
    EXPECT_NE(region, nullptr);
    if (!region) return false;
    f.Click(region->CameraButton(c.camera));
    test::Press(region->Grid(), from);
    test::Drag(region->Grid(), to);
    test::Release(region->Grid(), to);
    QCoreApplication::processEvents();
    // The timer grabs the picture again and again: every grab must show it.
    QImage want;
    Pump([&] {
      want = ExpectedGrid(plain, region->Grid()->CellList(), region->Grid()->size());
      mismatches = GridMismatches(region->Grid()->grab().toImage(), want, region->Grid()->CellList());
      return mismatches == 0 && region->Grid()->m_bPictureReady == 1;
    });
    test::Shot(&f, c.height == 240 ? "rec-region-ntsc.png" : "rec-region-pal.png");
    f.Click(region->PrevButton());
    f.Menu(SetupMenu::kRec, 454);
    auto* grid3 = dynamic_cast<CRecGridDlg*>(f.Slot(SetupSlot::kRecGrid3));
    EXPECT_NE(grid3, nullptr);
    if (!grid3) return false;
    f.Click(grid3->ExtraButton());
    auto* week = dynamic_cast<CRecScheduleDlg*>(f.Slot(SetupSlot::kRecSchedule));
    EXPECT_NE(week, nullptr);
    if (!week) return false;
    test::Press(week->Grid(), QPoint(140, 140));
    test::Drag(week->Grid(), QPoint(60, 125));
    test::Release(week->Grid(), QPoint(60, 125));
    QCoreApplication::processEvents();
    return true;
  });
  EXPECT_EQ(mismatches, 0) << "the grid shows FFmpeg's picture, tinted in the cells that are on";
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_EQ(Update(), expected);

  // Logged out and in again: the pages show what the recorder kept.
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  std::vector<int> region, week;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kRec, 453);
    auto* grid = dynamic_cast<CRecGridDlg*>(f.Slot(SetupSlot::kRecGrid2));
    if (!grid) return false;
    f.Click(grid->ExtraButton());
    auto* r = dynamic_cast<CMotionRegionDlg*>(f.Slot(SetupSlot::kMotionRegion));
    if (!r) return false;
    f.Click(r->CameraButton(c.camera));
    for (const AreaCell& cell : r->Grid()->CellList().Cells())
      region.push_back(cell.rect.top / c.rowHeight * 11 + cell.rect.left / 33 + 1000 * cell.state);
    f.Click(r->PrevButton());
    f.Menu(SetupMenu::kRec, 454);
    auto* grid3 = dynamic_cast<CRecGridDlg*>(f.Slot(SetupSlot::kRecGrid3));
    if (!grid3) return false;
    f.Click(grid3->ExtraButton());
    auto* w = dynamic_cast<CRecScheduleDlg*>(f.Slot(SetupSlot::kRecSchedule));
    if (!w) return false;
    for (const AreaCell& cell : w->Grid()->CellList().Cells())
      week.push_back((cell.rect.left / 50) * 24 + cell.rect.top / 15 + 1000 * cell.state);
    return false;
  });
  std::vector<int> wantRegion, wantWeek;
  for (int i = 0; i < (c.rowHeight == 36 ? 88 : 99); ++i) wantRegion.push_back(i + 1000 * expected[block + size_t(i)]);
  for (int i = 0; i < 168; ++i) wantWeek.push_back(i + 1000 * expected[2384 + size_t(i)]);
  std::sort(region.begin(), region.end(), [](int a, int b) { return a % 1000 < b % 1000; });
  std::sort(week.begin(), week.end(), [](int a, int b) { return a % 1000 < b % 1000; });
  EXPECT_EQ(region, wantRegion);
  EXPECT_EQ(week, wantWeek);
  EXPECT_EQ(m_sim.MessagesOf(DB_UPDATE_REQ).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Standards, RecRegionE2E,
                         ::testing::Values(RegionCase{"motion-ntsc", 240, 1, 36}, RegionCase{"motion-pal", 288, 2, 32}),
                         [](const ::testing::TestParamInfo<RegionCase>& i) {
                           return std::string(i.param.height == 240 ? "Ntsc" : "Pal");
                         });

// A copy of camera settings over the recorder's budget is refused in the
// main window's own box: its lines, its message-box opacity, and the main
// window knows a box is open while it is. Nothing is sent.
class RecCopyRefusedE2E : public SetupPagesE2E {
 protected:
  bool OnDialog(QDialog* d) override {
    auto* box = qobject_cast<CSkinMessageDlg*>(d);
    if (!box) return false;
    boxOpenSeen = PartsOf(*dlg).Status().StatusBoxOpen();
    lines.assign(box->m_szText.begin(), box->m_szText.begin() + box->m_nLines);
    opacity = box->windowOpacity();
    box->done(1);
    return true;
  }
  bool boxOpenSeen = false;
  std::vector<QString> lines;
  double opacity = 0;
};

TEST_F(RecCopyRefusedE2E, ShowsTheMainWindowsBox) {
  Use("record-2-2", 8);  // model class 1: 240 frames a second for 16 cameras at 2CIF, 15 each
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  bool stayed = false, reopened = false;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kRec, 451);
    auto* grid = dynamic_cast<CRecGridDlg*>(f.Slot(SetupSlot::kRecGrid0));
    if (!grid) return false;
    f.Click(grid->CopyCamButton());
    auto* copy = dynamic_cast<CCopyCamDlg*>(f.Slot(SetupSlot::kCopyCam));
    if (!copy) return false;
    f.Click(copy->TargetCheck(1));
    // Save runs the box modally; the fixture's watcher answers it.
    f.Click(copy->SaveButton());
    stayed = f.Slot(SetupSlot::kCopyCam) == copy;
    f.Click(copy->CancelButton());
    Pump([&] { return f.Slot(SetupSlot::kRecGrid0) != nullptr; });
    reopened = f.Slot(SetupSlot::kRecGrid0) != nullptr;
    return false;
  });
  EXPECT_TRUE(boxOpenSeen);
  EXPECT_FALSE(PartsOf(*dlg).Status().StatusBoxOpen());
  EXPECT_EQ(lines, (std::vector<QString>{ResText(6126), ResText(6128), " " + ResText(6129)}));
  EXPECT_NEAR(opacity, PartsOf(*dlg).DisplayOwner().Opacity(kOpacityMessageBox) / 255.0, 0.01);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(reopened);
  EXPECT_EQ(m_sim.MessagesOf(DB_UPDATE_REQ).size(), 0u);
}
