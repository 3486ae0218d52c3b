// The scanner page's network list: a report list with owner data that colours its own cells and
// draws two small graphics into them, a star before the name of the network the adapter is
// associated with and a signal bar before the signal of every network in the last scan.
#pragma once

#include "platform/fw/afx_ctl.h"
#include "platform/fw/afxwin.h"
#include "src/controls/BitmapEx.h"
#include "src/netdata/NetworkInfo.h"
#include "src/res/resource.h"

class CListCtrlEx : public CListCtrl {
  DECLARE_DYNAMIC(CListCtrlEx)
 public:
  CListCtrlEx();
  ~CListCtrlEx() override;

  // The wedge-shaped bar of signal `rssi` (dBm) in the box, `size` columns wide: filled from the
  // left in proportion to the signal, grey separators every few columns.
  void DrawSignalBar(CDC* dc, int left, int top, int right, int bottom, int size, int rssi);

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool TakesReflectedNotify(UINT code) const override;

 protected:
  void OnCustomDraw(NMHDR* header, LRESULT* result);

 private:
  void DrawCell(NMLVCUSTOMDRAW* draw);

  NETWORK_INFO m_Row{};
  bool m_RowPresent = false;  // false while the row's position has no record
  // The font size setting, read at the start of each paint.
  int m_FontSize = 0;
  CBitmapEx m_StarSmall;
  CBitmapEx m_StarMedium;
  CBitmapEx m_StarLarge;
};
