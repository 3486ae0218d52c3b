// The scanner page: the live list of networks, and two full-page views of the network last tapped,
// its signal as a large number and its signal history on a strip chart. A tap on a row offers the
// two views in a pop-up menu; a tap on the page in either view returns to the list.
#pragma once

#include "platform/fw/afx_ctl.h"
#include "platform/fw/afxwin.h"
#include "src/controls/ColoredDlg.h"
#include "src/graph/OScopeCtrl.h"
#include "src/res/resource.h"
#include "src/scanner/ListCtrlEx.h"

// True while the scanner page's pop-up menu is open: the scan cycle does no work meanwhile, so the
// table does not change under the menu.
extern BOOL g_bMenuOpen;

class CScannerDlg : public CColoredDlg {
  DECLARE_DYNAMIC(CScannerDlg)
 public:
  enum { IDD = IDD_SCANNER };
  enum : INT { VIEW_LIST = 0, VIEW_LARGE = 1, VIEW_HISTORY = 2 };

  explicit CScannerDlg(CWnd* parent = nullptr);
  ~CScannerDlg() override;

  BOOL OnInitDialog() override;
  // Rebuilds the visible list and the status text; every scan tick calls it.
  void RefreshList();
  // Takes effect at the page's next repaint.
  void SetListFontSize(int size);
  void UpdateListFont();
  void RestoreList();

  INT GetViewMode() const { return m_ViewMode; }
  const CString& GetStatusText() const { return m_StatusText; }
  const CString& GetHintText() const { return m_HintText; }
  CListCtrlEx& GetListCtrl() { return m_List; }
  COScopeCtrl& GetChart() { return m_Chart; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  // A desktop's keyboard: in the large or history view, Escape, Enter or Space is the tap that
  // restores the list.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

  void OnGoLarge();
  void OnHistory();
  void OnGetDispInfo(NMHDR* header, LRESULT* result);
  void OnListClick(NMHDR* header, LRESULT* result);

 private:
  void SetUpList();
  void PaintLargeView();

  LONG m_SelectedId = 0;
  bool m_FontReady = false;
  int m_ListFontSize = 0;
  INT m_ViewMode = VIEW_LIST;
  CListCtrlEx m_List;
  CFont m_ListFont;
  CString m_StatusText;
  CString m_HintText;
  std::u16string m_CellText;  // the text a cell asked for last: its room serves the next
  COScopeCtrl m_Chart;
};
