// Temporary wrapper objects (FromHandle of a handle nobody's object owns): kept until the message
// being handled when they were made returns (AfxTempScope), never owning their handle.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/fw/dc.h"
#include "platform/fw/gdiobj.h"

class CWnd;

namespace afx {

struct TempObjects {
  std::unordered_map<HWND, std::unique_ptr<CWnd>> windows;
  std::vector<HWND> windowOrder;
  std::vector<std::unique_ptr<CDC>> dcs;
  std::vector<std::unique_ptr<CDC>> spareDcs;  // released ones, for the next: a handler may ask for one a cell
  std::vector<std::unique_ptr<CGdiObject>> gdi;
};

TempObjects& Temps();
std::unordered_map<HWND, CWnd*>& Permanent();
CDC* MakeTempDc(HDC hdc);
template <typename T>
T* MakeTempGdi(HGDIOBJ h) {
  if (!h) return nullptr;
  auto object = std::make_unique<T>();
  object->m_hObject = h;
  T* raw = object.get();
  Temps().gdi.push_back(std::move(object));
  return raw;
}

}  // namespace afx
