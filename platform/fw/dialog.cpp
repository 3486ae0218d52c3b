#include "platform/fw/dialog.h"

#include "platform/base/trace.h"
#include "platform/fw/app.h"
#include "platform/kernel/resources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Every message reaches a framework dialog through its object first; the dialog procedure only
// asks for the platform's default handling.
INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::span<const BYTE> TemplateOf(UINT id) {
  auto b = FindResourceBytes(RT_DIALOG, id);
  return {b.data(), b.size()};
}

void HookDialog(CDialog* dlg, WNDPROC* super) {
  WindowSystem::SetCreationHook([dlg, super](HWND h) {
    dlg->Attach(h);
    dlg->PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old != AfxWndProc) *super = old;
  });
}

}  // namespace

struct AfxWndAccess {
  static WNDPROC* Super(CWnd* w) { return &w->m_pfnSuper; }
};

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  const auto bytes = TemplateOf(templateId);
  if (bytes.empty()) {
    Trace("%s: no dialog template %d. Err: %d", "CDialog::Create", static_cast<int>(templateId), ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  HookDialog(this, AfxWndAccess::Super(this));
  HWND h = ::CreateDialogIndirectParam(AfxGetInstanceHandle(), bytes, parent ? parent->m_hWnd : nullptr, AfxDlgProc, 0);
  WindowSystem::SetCreationHook(nullptr);
  return h ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
  if (m_inModal || m_hWnd) return -1;
  const auto bytes = TemplateOf(m_nIDTemplate);
  if (bytes.empty()) {
    Trace("%s: no dialog template %d. Err: %d", "CDialog::DoModal", static_cast<int>(m_nIDTemplate), ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    if (main && main != this && main->m_hWnd) parent = main->m_hWnd;
  }
  m_inModal = true;
  HookDialog(this, AfxWndAccess::Super(this));
  const INT_PTR result = ::DialogBoxIndirectParam(AfxGetInstanceHandle(), bytes, parent, AfxDlgProc, 0);
  WindowSystem::SetCreationHook(nullptr);
  m_inModal = false;
  return result;
}

void CDialog::EndDialog(int result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}

// ---- data exchange ------------------------------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.failed ? FALSE : TRUE;
}

HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!h) Trace("%s: no control %d. Err: %d", "CDataExchange::PrepareCtrl", id, ERROR_NOT_FOUND);
  return h;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (!h || !control.SubclassWindow(h)) dx->failed = true;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) value = CString(GetWindowTextString(h));
  else ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    BOOL ok = FALSE;
    const UINT v = ::GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, TRUE);
    if (ok) value = static_cast<int>(v);
    else dx->failed = true;
  } else {
    ::SetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, static_cast<UINT>(value), TRUE);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
  else ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
