#pragma once
// The state shared by the interface thread and the worker.
#include <atomic>
#include <string>

#include "platform/kernel/events.h"
#include "platform/kernel/types.h"

extern win::BOOL g_bConfigLoaded;
extern win::BOOL g_bCompressed;
extern std::atomic<win::BOOL> g_bCancelled;  // written by the interface while the worker reads
extern win::BOOL g_bCopyFailed;
extern win::BOOL g_bYesToAll;
extern win::HWND g_hProgressDlg;
extern win::HWND g_hMainWnd;
extern std::string g_strDefaultDest;
extern std::string g_strDest;
extern win::CEvent g_evStart;
extern win::CEvent g_evCancel;

// The worker's completion notice, posted to the progress dialog with both parameters 0.
inline constexpr win::UINT WM_INSTALL_DONE = win::WM_USER + 5;
