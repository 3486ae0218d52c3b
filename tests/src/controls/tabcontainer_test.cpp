/*
 * Exercises the tab container through real page dialogs on a test parent window. The fixture
 * builds a dialog template in memory and installs it as the module's resource table, so that pages
 * can be created from it by id. A test makes the container, creates pages as windows of the same
 * parent and hands them to InsertPage, then checks selection, visibility, screen rectangles,
 * pixels and the notes the parent received. The table has to be installed before a page is
 * created, and a count of living pages shows whether the container deletes what it was given.
 */
#include <string>

#include "platform/kernel/resources.h"
#include "src/controls/ColoredDlg.h"
#include "src/controls/CustomTabContainer.h"
#include "tests/src/controls/tab_test_util.h"

namespace {

constexpr UINT kPageTemplate = 148;

// A page dialog that counts its living objects.
class CountedPage : public CColoredDlg {
 public:
  // Raised by the constructor and lowered by the destructor. SetUp puts it back to 0, so a page
  // left over by one test does not upset the next.
  static int alive;
  CountedPage() : CColoredDlg(kPageTemplate) { ++alive; }
  ~CountedPage() override { --alive; }
};
int CountedPage::alive = 0;

class TabContainerTest : public TabTest {
 protected:
  void SetUp() override {
    TabTest::SetUp();
    // A page template with every frame the container takes away.
    TemplateBuilder t(WS_CHILD | WS_BORDER | WS_DLGFRAME | DS_MODALFRAME, 0, 0, 0, 145, 109, u"Page");
    t.Control(u"Static", u"On the page", 1019, SS_LEFT, 10, 10, 100, 10);
    // The builder is local to SetUp while the table entry keeps a plain pointer, so the bytes are
    // copied into a member that lasts as long as the test.
    bytes_.assign(t.Bytes().begin(), t.Bytes().end());
    entry_ = {5, nullptr, kPageTemplate, bytes_.data(), static_cast<DWORD>(bytes_.size())};
    table_ = {&entry_, 1};
    SetModuleResources(&table_);
    CountedPage::alive = 0;
    Start();
  }
  // The container goes first, so that its pages are deleted before the base fixture is torn down.
  // The table is then unhooked because it points into members of this fixture.
  void TearDown() override {
    container.reset();
    SetModuleResources(nullptr);
    TabTest::TearDown();
  }

  void MakeContainer() { container = Make<CCustomTabContainer>(232, 172, {}); }
  // The caller owns the page until InsertPage hands it to the container. Create is checked with
  // EXPECT because the ASSERT macros cannot be used in a function that returns a value.
  CountedPage* NewPage(COLORREF back) {
    auto* page = new CountedPage;
    EXPECT_TRUE(page->Create(kPageTemplate, &parent));
    page->SetBackColor(back);
    return page;
  }
  static CRect ScreenRect(const CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
  }

  std::unique_ptr<CCustomTabContainer> container;
  static constexpr COLORREF kPage0 = RGB(250, 220, 220);
  static constexpr COLORREF kPage1 = RGB(220, 250, 220);

 private:
  std::vector<BYTE> bytes_;
  RESOURCE_ENTRY entry_{};
  RESOURCE_TABLE table_{};
};

TEST_F(TabContainerTest, TheFirstPageIsSelectedAndCoversTheAreaBelowTheStrip) {
  // The container is 232 by 172 with a strip of 25 rows, so the page should span x from 4 to 236
  // and y from 57 (26 + 6 + 25) to 204 (26 + 6 + 172).
  MakeContainer();
  CountedPage* page = NewPage(kPage0);
  EXPECT_EQ(container->InsertPage(0, u"Scanner", page), 0);
  WindowSystem::PumpPending();
  EXPECT_EQ(container->GetSelectedIndex(), 0);
  EXPECT_TRUE(page->IsWindowVisible());
  // The container sits at (4, 6) of the parent, which sits at (0, 26) of the screen.
  EXPECT_EQ(ScreenRect(page), (RECT{4, 26 + 6 + 25, 4 + 232, 26 + 6 + 172}));
  const DWORD style = page->GetStyle();
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & (WS_POPUP | WS_BORDER | WS_DLGFRAME | DS_MODALFRAME));
  EXPECT_EQ(::GetParent(page->m_hWnd), parent.m_hWnd) << "a sibling of the container, not its child";
  // GW_CHILD gives the topmost child of the parent, so this shows the page above the container
  // whose area it shares.
  EXPECT_EQ(::GetWindow(parent.m_hWnd, GW_CHILD), page->m_hWnd) << "on top of the z-order";
  EXPECT_EQ(At(*container, 2, 30), kPage0) << "the page shows over the page area";
  EXPECT_EQ(At(*container, 2, 20), kSelectedFace) << "the strip stays the container's";
}

TEST_F(TabContainerTest, LaterPagesStayHiddenUntilTheirTabIsTapped) {
  MakeContainer();
  CountedPage* first = NewPage(kPage0);
  CountedPage* second = NewPage(kPage1);
  container->InsertPage(0, u"Scanner", first);
  container->InsertPage(1, u"Options", second);
  WindowSystem::PumpPending();
  EXPECT_EQ(container->GetSelectedIndex(), 0);
  EXPECT_FALSE(second->IsWindowVisible());
  EXPECT_TRUE(first->IsWindowVisible());

  const int x = container->GetTab(1)->TabRect.left + 5;
  Tap(*container, x, 10);
  EXPECT_EQ(container->GetSelectedIndex(), 1);
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_EQ(ScreenRect(second), ScreenRect(first)) << "every page lies over the same area";
  EXPECT_EQ(At(*container, 2, 30), kPage1);
  EXPECT_TRUE(parent.notes.empty()) << "the container takes its clicks and selection changes itself";

  // This tap hits the tab that is already selected; its page must not be hidden by it.
  Tap(*container, x + 30, 10);  // far enough from the last tap not to be a double tap
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_TRUE(parent.notes.empty());
}

TEST_F(TabContainerTest, DoubleTapsGoOnToTheParent) {
  MakeContainer();
  container->InsertPage(0, u"Scanner", NewPage(kPage0));
  container->InsertPage(1, u"Options", NewPage(kPage1));
  const int x = container->GetTab(1)->TabRect.left + 5;
  Tap(*container, x, 10);
  Tap(*container, x, 10);
  // The second tap at the same spot counts as a double tap. The click and the selection change of
  // the first one stay inside the container.
  ASSERT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_DBLCLK}));
  EXPECT_EQ(parent.notes[0].info.Index, 1);
}

TEST_F(TabContainerTest, AnEmptyTitleBecomesNoTitle) {
  MakeContainer();
  container->InsertPage(0, u"", NewPage(kPage0));
  container->InsertPage(1, nullptr, NewPage(kPage1));
  EXPECT_EQ(std::u16string(container->GetTab(0)->Text), u"<No title>");
  EXPECT_EQ(std::u16string(container->GetTab(1)->Text), u"<No title>");
}

TEST_F(TabContainerTest, WithoutPagesThePageAreaIsFilledWithTheBackground) {
  MakeContainer();
  parent.UpdateWindow();
  // Painting the control leaves the page area alone, so the parent's colour still shows here.
  // ArrangePages does the filling; (0, 25) and (231, 171) are the area's first and last pixels.
  ASSERT_EQ(At(*container, 10, 60), kParentBack);
  container->ArrangePages();
  EXPECT_EQ(At(*container, 10, 60), kBackground);
  EXPECT_EQ(At(*container, 0, 25), kBackground);
  EXPECT_EQ(At(*container, 231, 171), kBackground);
  EXPECT_EQ(At(*container, 232, 171), kParentBack) << "not beyond the container";
}

TEST_F(TabContainerTest, ResizingRelaysTheTabsButLeavesThePagesUntilTheNextArrangement) {
  MakeContainer();
  CountedPage* page = NewPage(kPage0);
  container->InsertPage(0, u"Scanner", page);
  const CRect before = ScreenRect(page);
  container->MoveWindow(4, 6, 200, 150);
  EXPECT_EQ(ScreenRect(page), before);
  // Whoever resizes the container has to call this for the pages to follow. The page then ends at
  // x 204 (4 + 200) and y 182 (26 + 6 + 150).
  container->ArrangePages();
  EXPECT_EQ(ScreenRect(page), (RECT{4, 26 + 6 + 25, 4 + 200, 26 + 6 + 150}));
}

TEST_F(TabContainerTest, ThePagesAreDeletedWithTheContainer) {
  MakeContainer();
  CountedPage* first = NewPage(kPage0);
  CountedPage* second = NewPage(kPage1);
  // Saved now because the page object is gone after the reset.
  const HWND firstWindow = first->m_hWnd;
  container->InsertPage(0, u"Scanner", first);
  container->InsertPage(1, u"Options", second);
  ASSERT_EQ(CountedPage::alive, 2);
  container.reset();
  EXPECT_EQ(CountedPage::alive, 0);
  EXPECT_FALSE(::IsWindow(firstWindow));
}

TEST_F(TabContainerTest, APageWithoutAWindowOrWithoutATabIsKeptAndSkipped) {
  MakeContainer();
  auto* windowless = new CountedPage;  // never created
  container->InsertPage(0, u"Scanner", windowless);
  EXPECT_EQ(container->GetSelectedIndex(), 0);
  CountedPage* named = NewPage(kPage1);
  // The title has 32 characters and a tab holds 29, so no tab is made. The page is in the list all
  // the same, which leaves two pages and one tab.
  EXPECT_EQ(container->InsertPage(1, u"A title of more than twenty-nine", named), CTCERR_TEXTTOOLONG);
  EXPECT_EQ(container->GetPageCount(), 2) << "the page stays in the list";
  EXPECT_EQ(container->GetTabCount(), 1);
  // Has to cope with page 0 having no window and page 1 having no tab.
  container->ArrangePages();
  EXPECT_FALSE(named->IsWindowVisible());
  // Both pages are deleted here, also the one whose insertion returned an error, so a caller must
  // not delete a page after such a failure.
  container.reset();
  EXPECT_EQ(CountedPage::alive, 0);
}

}  // namespace
