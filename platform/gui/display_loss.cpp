#include "platform/gui/detail/display_loss.h"

#include <unistd.h>

#include <QString>
#include <QtMessageHandler>
#include <atomic>
#include <cstdio>

#include "platform/gui/detail/cross_thread.h"

namespace win::detail {
namespace {

// The handler Qt had before the watch, and the name the line gives; set while a watch lives.
// Qt's own threads may log while the watch comes or goes.
std::atomic<QtMessageHandler> g_previousHandler{nullptr};
std::string g_programName;

// True for the message that Qt's X11 platform gives just before it ends the process; the one
// of a connection that never opened reads "broke: ".
bool ReportsLostDisplay(const QString& message) {
    return message.startsWith(QStringLiteral("The X11 connection broke ("));
}

// Refuses calls to the interface thread, writes "<program>: the display went away" to stderr
// and ends the process with kDisplayLostStatus, running no destructor.
[[noreturn]] void EndForLostDisplay(const std::string& programName) {
    // A worker's blocking call returns at once from here on, so nothing waits for this thread.
    RefuseInterfaceThreadCalls();
    const std::string line =
        (programName.empty() ? std::string() : programName + ": ") + "the display went away\n";
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    _exit(kDisplayLostStatus);
}

void WatchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && ReportsLostDisplay(message)) {
        EndForLostDisplay(g_programName);
    }
    if (const QtMessageHandler previous = g_previousHandler.load()) {
        previous(type, context, message);
    }
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::string programName) {
    g_programName = std::move(programName);
    g_previousHandler = qInstallMessageHandler(WatchMessages);
}

DisplayLossWatch::~DisplayLossWatch() {
    qInstallMessageHandler(g_previousHandler.exchange(nullptr));
}

}  // namespace win::detail
