// The scanner page on a main window of our own: a 240 x 294 window under the task bar with a tab
// control (id 1009) at (4, 6), 232 x 172, and the page laid over it as the tab container lays it.
// The program's globals are the page's: the table is fed scan by scan, the test radio says which
// network the adapter is associated with. The three star bitmaps are replaced by solid squares of
// one colour, so that their place can be checked to the pixel.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/resources.h"
#include "platform/base/ustring.h"
#include "platform/kernel/oledate.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"
#include "src/scanner/ScannerDlg.h"
#include "src/wifi/WifiVarn.h"
#include "tests/platform/ndis/test_radio.h"
#include "tests/platform/ui/controls/controls_test_util.h"

inline constexpr COLORREF kStarColour = RGB(0, 0, 200);
inline constexpr COLORREF kBarFill = RGB(50, 255, 50);
inline constexpr COLORREF kBarSeparator = RGB(150, 150, 150);
inline constexpr COLORREF kBarEmpty = RGB(220, 220, 220);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

// A bottom-up 24-bit DIB of one colour.
inline std::vector<BYTE> SolidDib(int size, COLORREF colour) {
  std::vector<BYTE> v;
  auto put32 = [&](std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
  };
  auto put16 = [&](unsigned x) {
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
  };
  const int stride = (size * 3 + 3) / 4 * 4;
  put32(40), put32(static_cast<std::uint32_t>(size)), put32(static_cast<std::uint32_t>(size));
  put16(1), put16(24), put32(0), put32(static_cast<std::uint32_t>(stride * size));
  put32(0), put32(0), put32(0), put32(0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < stride; ++x)
      v.push_back(x < size * 3 ? (x % 3 == 0 ? GetBValue(colour) : x % 3 == 1 ? GetGValue(colour) : GetRValue(colour)) : 0);
  return v;
}

// The program's resources with the test's stars in front.
class ScannerResources {
 public:
  explicit ScannerResources(bool testStars) {
    if (testStars) {
      for (auto [id, size] : {std::pair{187u, 18}, std::pair{188u, 10}, std::pair{189u, 14}}) {
        stars_.push_back(SolidDib(size, kStarColour));
        entries_.push_back({2, nullptr, id, stars_.back().data(), static_cast<DWORD>(stars_.back().size())});
      }
    }
    for (std::size_t i = 0; i < g_ModuleResources.Count; ++i) entries_.push_back(g_ModuleResources.Entries[i]);
    table_ = {entries_.data(), entries_.size()};
    SetModuleResources(&table_);
  }
  ~ScannerResources() { SetModuleResources(nullptr); }
  ScannerResources(const ScannerResources&) = delete;
  ScannerResources& operator=(const ScannerResources&) = delete;

 private:
  std::vector<std::vector<BYTE>> stars_;
  std::vector<RESOURCE_ENTRY> entries_;
  RESOURCE_TABLE table_{};
};

// An entry of one scan. Addresses are 00-11-22 followed by the three bytes of `mac`.
inline SCAN_ENTRY Network(DWORD mac, std::u16string_view ssid, LONG rssi, DWORD security = 0, DWORD mode = 1,
                          ULONG channel = 6) {
  SCAN_ENTRY e{};
  const BYTE address[6] = {0x00, 0x11, 0x22, static_cast<BYTE>(mac >> 16), static_cast<BYTE>(mac >> 8),
                           static_cast<BYTE>(mac)};
  std::memcpy(e.MacAddress, address, 6);
  std::copy(ssid.begin(), ssid.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(ssid.size(), 32)), e.Ssid);
  e.Rssi = rssi;
  e.Channel = channel;
  e.InfrastructureMode = mode;
  e.Security = security;
  return e;
}

inline std::array<BYTE, 6> AddressOf(const SCAN_ENTRY& e) {
  std::array<BYTE, 6> a{};
  std::memcpy(a.data(), e.MacAddress, 6);
  return a;
}

class ScannerTest : public CtlTest {
 protected:
  explicit ScannerTest(bool testStars = true) : testStars_(testStars) {}

  void SetUp() override {
    CtlTest::SetUp();
    resources_ = std::make_unique<ScannerResources>(testStars_);
    g_WifiVarn.CloseDriver();
    radio = InstallTestRadio();
    ASSERT_TRUE(g_WifiVarn.OpenDriver());
    g_Settings = CSettings();
    g_Settings.SetValue(CSettings::FontSize, 12);  // as a first start's defaults give it
    g_Settings.SetValue(CSettings::ScanSpeed, 3);
    g_Settings.SetValue(CSettings::SoundOff, 1);
    g_Settings.SetStringValue(CSettings::Adapter, u"WLAN1");
    ASSERT_TRUE(g_LanguageStrings.LoadLanguage(0));
    g_NetworkTable.RemoveAll();
    g_bMenuOpen = FALSE;
    main.Attach(parent);
    tabs = Child(parent, IDC_TAB, 4, 6, 232, 172);
  }
  void TearDown() override {
    if (page) {
      page->DestroyWindow();
      page.reset();
    }
    main.Detach();
    g_NetworkTable.RemoveAll();
    g_WifiVarn.CloseDriver();
    InstallRadioSource(nullptr);
    CtlTest::TearDown();
    resources_.reset();
  }

  // Creates the page and lays it over the tab control's page area, as the main window does.
  void CreatePage() {
    page = std::make_unique<CScannerDlg>();
    ASSERT_TRUE(page->Create(IDD_SCANNER, &main));
    page->SetBackColor(PaleColor(GetSysColor(COLOR_ACTIVECAPTION)));
    page->SetTextColor(0);
    page->SetWindowPos(&CWnd::wndTop, kPageLeft, kPageTop, 232, 152, SWP_SHOWWINDOW);
    WindowSystem::PumpPending();
  }

  // One scan tick as the main window runs it: merge, then refresh; then the repaints.
  void Tick(const std::vector<SCAN_ENTRY>& entries, DWORD ms = 1000) {
    if (!entries.empty()) g_NetworkTable.MergeScan(entries.data(), static_cast<DWORD>(entries.size()));
    page->RefreshList();
    RunFor(ms);
  }

  HWND List() const { return page->GetListCtrl().m_hWnd; }
  CString Cell(int item, int column) { return page->GetListCtrl().GetItemText(item, column); }

  // The list's custom-draw notification of one cell as the list sends it, on `dc` and in `cell`;
  // the notification comes back as the page's handlers left it.
  struct Drawn {
    LRESULT prePaint, itemPrePaint, cellPrePaint;
    NMLVCUSTOMDRAW cd;
  };
  Drawn DrawCell(HDC dc, int item, int column, RECT cell) {
    Drawn d{};
    NMLVCUSTOMDRAW& cd = d.cd;
    cd.nmcd.hdr.hwndFrom = List();
    cd.nmcd.hdr.idFrom = IDC_LIST;
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.hdc = dc;
    auto send = [&](DWORD stage) {
      cd.nmcd.dwDrawStage = stage;
      return page->SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&cd));
    };
    d.prePaint = send(CDDS_PREPAINT);
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.nmcd.rc = cell;
    d.itemPrePaint = send(CDDS_ITEMPREPAINT);
    cd.nmcd.rc = cell;
    cd.iSubItem = column;
    cd.clrText = CLR_DEFAULT;
    cd.clrTextBk = CLR_DEFAULT;
    d.cellPrePaint = send(CDDS_ITEMPREPAINT | CDDS_SUBITEM);
    return d;
  }

  static constexpr int kPageLeft = 4;
  static constexpr int kPageTop = 26;

  std::shared_ptr<TestRadio> radio;
  CWnd main;
  HWND tabs = nullptr;
  std::unique_ptr<CScannerDlg> page;

 private:
  bool testStars_;
  std::unique_ptr<ScannerResources> resources_;
};

// A white memory canvas for drawing cells on.
struct Canvas {
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  Canvas(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(w, h, 1, 32, nullptr);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, kWhite);
  }
  ~Canvas() { dc.SelectObject(old); }
  COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};
