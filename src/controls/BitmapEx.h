// A bitmap that draws itself at a point, unchanged or with one colour left out. It owns its
// bitmap (given by LoadBitmap or by attaching a loaded bitmap resource) and releases it when it
// goes.
#pragma once

#include "platform/fw/afxwin.h"

class CBitmapEx : public CBitmap {
  DECLARE_DYNAMIC(CBitmapEx)
 public:
  CBitmapEx() = default;
  ~CBitmapEx() override;

  // Every pixel copied, top-left corner at (x, y). Without a bitmap nothing is drawn.
  void Draw(CDC* dc, int x, int y);
  // The pixels of `transparent` are left out, so that what lies beneath shows through.
  void DrawTransparent(CDC* dc, int x, int y, COLORREF transparent);

 private:
  void Blit(CDC* dc, int x, int y, bool keyed, COLORREF key);
};
