#include "platform/fw/gdiobj.h"

#include "platform/base/ustring.h"
#include "platform/fw/dc.h"
#include "platform/fw/tempmap.h"
#include "platform/kernel/module.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  const BOOL ok = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return ok;
}

int CGdiObject::GetObject(int size, void* buffer) const { return m_hObject ? ::GetObject(m_hObject, size, buffer) : 0; }

BOOL CGdiObject::CreateStockObject(int index) {
  DeleteObject();
  m_hObject = ::GetStockObject(index);
  return m_hObject ? TRUE : FALSE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return afx::MakeTempGdi<CGdiObject>(object); }

// Creating over a held handle releases the old one first, so that nothing leaks.
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  DeleteObject();
  m_hObject = ::CreatePen(style, width, color);
  return m_hObject ? TRUE : FALSE;
}
CPen* CPen::FromHandle(HPEN pen) { return afx::MakeTempGdi<CPen>(pen); }

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  DeleteObject();
  m_hObject = ::CreateSolidBrush(color);
  return m_hObject ? TRUE : FALSE;
}
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  DeleteObject();
  m_hObject = bitmap ? ::CreatePatternBrush(*bitmap) : nullptr;
  return m_hObject ? TRUE : FALSE;
}
BOOL CBrush::CreateSysColorBrush(int index) {
  DeleteObject();
  m_hObject = ::GetSysColorBrush(index);
  return m_hObject ? TRUE : FALSE;
}
CBrush* CBrush::FromHandle(HBRUSH brush) { return afx::MakeTempGdi<CBrush>(brush); }

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) {
  DeleteObject();
  m_hObject = font ? ::CreateFontIndirect(font) : nullptr;
  return m_hObject ? TRUE : FALSE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  WideCopy(lf.lfFaceName, LF_FACESIZE, face ? face : u"");
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face, CDC*) {
  LOGFONTW lf;
  lf.lfHeight = -((pointSize * 96 + 360) / 720);
  lf.lfWeight = FW_NORMAL;
  WideCopy(lf.lfFaceName, LF_FACESIZE, face ? face : u"");
  return CreateFontIndirect(&lf);
}

CFont* CFont::FromHandle(HFONT font) { return afx::MakeTempGdi<CFont>(font); }

BOOL CBitmap::LoadBitmap(UINT id) {
  DeleteObject();
  m_hObject = ::LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(id));
  return m_hObject ? TRUE : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  DeleteObject();
  m_hObject = ::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height);
  return m_hObject ? TRUE : FALSE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  DeleteObject();
  m_hObject = ::CreateBitmap(width, height, planes, bitsPerPixel, bits);
  return m_hObject ? TRUE : FALSE;
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return afx::MakeTempGdi<CBitmap>(bitmap); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  DeleteObject();
  m_hObject = ::CreateRectRgn(left, top, right, bottom);
  return m_hObject ? TRUE : FALSE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
}
