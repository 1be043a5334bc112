/*
 * Gives the shared state its storage and starting values: nothing loaded, cancelled or failed, and
 * no window yet.
 */
#include "core/state.h"

win::BOOL g_bConfigLoaded = win::FALSE;
win::BOOL g_bCompressed = win::FALSE;
std::atomic<win::BOOL> g_bCancelled{win::FALSE};
win::BOOL g_bCopyFailed = win::FALSE;
win::BOOL g_bYesToAll = win::FALSE;
win::HWND g_hProgressDlg = nullptr;
win::HWND g_hMainWnd = nullptr;
std::string g_strDefaultDest;
std::string g_strDest;
win::CEvent g_evStart;
win::CEvent g_evCancel;
