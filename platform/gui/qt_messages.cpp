/*
 * Drops one known warning by type and prefix; installing the filter saves the earlier handler in a
 * global, to which everything else is forwarded.
 */
#include "platform/gui/qt_messages.h"

#include <QString>
#include <QtMessageHandler>

namespace win {
namespace {

QtMessageHandler g_previousMessageHandler = nullptr;

void DropKnownNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) {
        return;
    }
    g_previousMessageHandler(type, context, message);
}

}  // namespace

void FilterKnownQtNoise() {
    g_previousMessageHandler = qInstallMessageHandler(DropKnownNoise);
}

}  // namespace win
