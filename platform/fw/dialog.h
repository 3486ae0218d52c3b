// CDialog: modal and modeless dialogs from a template id, their initialisation (which runs data
// exchange towards the controls), OK and Cancel, and data exchange that binds controls to members
// by id and moves texts and check states between members and controls.
#pragma once

#include "platform/fw/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control's window, or null (traced) when the dialog has none of that id.
  HWND PrepareCtrl(int id);
  bool failed = false;
};

// Binds the control of that id to the object (subclassing it) the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  ~CDialog() override;

  using CWnd::Create;
  // Modeless: creates the dialog from the template as a window of its own (a child when the
  // template says WS_CHILD). True on success.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Modal: runs the dialog until EndDialog; returns its result, -1 when it cannot start (also when
  // this dialog is already running).
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 private:
  bool m_inModal = false;
};
