// A tab control that switches pages: each tab stands for one page window, and the page of the
// selected tab lies over the page area below the strip while the others are hidden. The pages are
// children of the container's parent (not of the container), kept above the container in the
// z-order; the container owns the page objects and deletes them with itself.
#pragma once

#include <vector>

#include "src/controls/CustomTabCtrl.h"

class CCustomTabContainer : public CCustomTabCtrl {
 public:
  CCustomTabContainer() = default;
  // Deletes every page object (each destroys its own window), then the tab control goes.
  ~CCustomTabContainer() override;

  // Adds a live page, already created as a child of the container's parent, with a tab titled
  // `title` ("<No title>" when empty) at index. The first page inserted is selected and shown;
  // later ones stay hidden until their tab is chosen. Returns InsertTab's result; a page whose tab
  // could not be inserted stays in the page list all the same.
  int InsertPage(int index, LPCWSTR title, CWnd* page);
  // Lays every page over the page area, hidden, and shows the selected tab's page on top. With no
  // pages the page area is filled with the Background colour.
  void ArrangePages();

  int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
  CWnd* GetPage(int index) const;

 protected:
  // Its own tab control's selection change and clicks, reflected by the parent.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::vector<CWnd*> m_Pages;
};
