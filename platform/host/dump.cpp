// The window tree as JSON for scripts: every window's class, id, text, screen rectangle,
// visibility, enabled state, a button's check state, and a list view's rows.
#include <nlohmann/json.hpp>

#include "platform/base/geometry.h"
#include "platform/base/ustring.h"
#include "platform/host/headless.h"
#include "platform/host/text/list_reader.h"
#include "platform/kernel/files.h"
#include "platform/ui/controls/commctrl.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

// Case is ignored, so a class registered as BUTTON still matches Button.
bool IsClass(HWND h, const char16_t* name) { return WideCompareNoCase(GetClassNameString(h), name) == 0; }

// Fills two keys through one call: the item count goes straight into the caller's node, while the
// rows are returned for the caller to store. The count is the control's own answer and the rows
// come from ListTexts, so neither is derived from the other.
nlohmann::json ListRows(HWND h, nlohmann::json& node) {
  node["items"] = static_cast<long long>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0));
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& cells : ListTexts(h)) {
    nlohmann::json row = nlohmann::json::array();
    for (const std::u16string& cell : cells) row.push_back(Utf16ToUtf8(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

nlohmann::json Node(HWND h) {
  nlohmann::json node;
  node["class"] = Utf16ToUtf8(GetClassNameString(h));
  node["id"] = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetDlgCtrlID(h) : 0;
  node["text"] = Utf16ToUtf8(GetWindowTextString(h));
  RECT r;
  GetWindowRect(h, &r);
  r = ScaleRect(r, DeviceScreen::Scale());  // in the screenshot's pixels, as taps are given
  node["rect"] = {r.left, r.top, r.right, r.bottom};
  node["visible"] = IsWindowVisible(h) != FALSE;
  node["enabled"] = IsWindowEnabled(h) != FALSE;
  if (IsClass(h, u"Button")) node["check"] = static_cast<long long>(SendMessage(h, BM_GETCHECK, 0, 0));
  if (IsListView(h)) node["rows"] = ListRows(h, node);
  nlohmann::json children = nlohmann::json::array();
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(Node(c));
  node["children"] = std::move(children);
  return node;
}

}  // namespace

bool WriteWindowDump(const std::string& path) {
  nlohmann::json doc;
  doc["screen"] = {{"width", DeviceScreen::PixelWidth()}, {"height", DeviceScreen::PixelHeight()}, {"scale", DeviceScreen::Scale()}};
  nlohmann::json windows = nlohmann::json::array();
  HWND desktop = GetDesktopWindow();
  for (HWND t = desktop ? GetWindow(desktop, GW_CHILD) : nullptr; t; t = GetWindow(t, GW_HWNDNEXT))
    windows.push_back(Node(t));
  doc["windows"] = std::move(windows);
  // Saved whole: a full disk leaves no empty or cut dump.
  const std::string text = doc.dump(2) + "\n";
  SafeSaveFile file(Utf8ToUtf16(path));
  return file.IsOpen() && file.Write(text.data(), static_cast<DWORD>(text.size())) && file.Commit();
}
