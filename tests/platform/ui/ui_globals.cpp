/*
 * Defines once the log and hook that all tests share.
 */
#include "tests/platform/ui/ui_test_util.h"

std::vector<LoggedMessage> UiTest::log;
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> UiTest::hook;
