// Temporary wrapper objects (FromHandle of a handle nobody's object owns): kept until the message
// being handled when they were made returns (AfxTempScope), never owning their handle.
#pragma once

#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/fw/dc.h"
#include "platform/fw/gdiobj.h"

class AfxTempScope;
class CWnd;

namespace afx {

struct TempObjects {
  std::unordered_map<HWND, std::unique_ptr<CWnd>> windows;
  std::vector<HWND> windowOrder;
  std::vector<std::unique_ptr<CDC>> dcs;
  std::vector<std::unique_ptr<CGdiObject>> gdi;
  // Wrappers whose message has returned, handed out again rather than made anew: a list's custom
  // drawing wraps its DC for every cell.
  std::vector<std::unique_ptr<CDC>> spareDcs;
  std::vector<std::unique_ptr<CGdiObject>> spareGdi;
  AfxTempScope* innermost = nullptr;  // the scope of the message being handled
};

TempObjects& Temps();
// Before a temporary wrapper is added: the innermost scope notes what there was.
void NoteNewTemp(TempObjects& temps);
std::unordered_map<HWND, CWnd*>& Permanent();
CDC* MakeTempDc(HDC hdc);

// How far back a new temporary looks for one of the same handle to hand out again (as the
// framework's handle maps do): a drawing loop that selects a few pens over and over then makes a
// few wrappers, not one a call.
constexpr std::size_t kTempReuse = 8;

template <typename T>
T* MakeTempGdi(HGDIOBJ h) {
  if (!h) return nullptr;
  auto& gdi = Temps().gdi;
  for (std::size_t i = gdi.size(), seen = 0; i > 0 && seen < kTempReuse; --i, ++seen)
    if (gdi[i - 1]->m_hObject == h)
      if (T* same = dynamic_cast<T*>(gdi[i - 1].get())) return same;
  std::unique_ptr<T> object;
  auto& spare = Temps().spareGdi;
  for (std::size_t i = spare.size(); i > 0 && !object; --i)
    if (const CGdiObject& candidate = *spare[i - 1]; typeid(candidate) == typeid(T)) {
      object.reset(static_cast<T*>(spare[i - 1].release()));
      spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
  if (!object) object = std::make_unique<T>();
  object->m_hObject = h;
  T* raw = object.get();
  NoteNewTemp(Temps());
  Temps().gdi.push_back(std::move(object));
  return raw;
}

}  // namespace afx
