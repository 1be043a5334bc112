#pragma once
// Worker threads. The platform owns each thread object and joins it; the application may ask
// whether any worker still runs and wait for all of them at shutdown.
#include "platform/kernel/types.h"

namespace win {

using AFX_THREADPROC = UINT (*)(void* parameter);
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

class CWinThread;  // owned by the platform; deleted when the thread has been joined

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* parameter,
                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, void* securityAttributes = nullptr);

// True while a thread started with AfxBeginThread has not returned from its procedure.
bool WorkerThreadsRunning();
// Joins every worker thread that has returned; with wait, first waits for all to return.
void JoinWorkerThreads(bool wait);

}  // namespace win
