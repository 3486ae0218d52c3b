/*
 * Both drawing calls end in Blit, which selects the bitmap into a temporary memory DC and copies
 * it from there at its own size.
 */
#include "src/controls/BitmapEx.h"

IMPLEMENT_DYNAMIC(CBitmapEx, CBitmap)

CBitmapEx::~CBitmapEx() { DeleteObject(); }

void CBitmapEx::Draw(CDC* dc, int x, int y) { Blit(dc, x, y, false, 0); }

void CBitmapEx::DrawTransparent(CDC* dc, int x, int y, COLORREF transparent) { Blit(dc, x, y, true, transparent); }

void CBitmapEx::Blit(CDC* dc, int x, int y, bool keyed, COLORREF key) {
  BITMAP bm{};
  if (!dc || !m_hObject || !GetBitmap(&bm)) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* previous = memory.SelectObject(this);
  if (!previous) return;
  if (keyed) dc->TransparentImage(x, y, bm.bmWidth, bm.bmHeight, &memory, 0, 0, bm.bmWidth, bm.bmHeight, key);
  else dc->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before it can be deleted.
  memory.SelectObject(previous);
}
