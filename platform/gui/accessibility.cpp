/*
 * Gives the program's host widgets an accessible role of dialog or window, through a factory
 * registered with Qt.
 */
#include "platform/gui/detail/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/gui/detail/window_impl.h"

namespace win::detail {
namespace {

QAccessibleInterface* WindowInterface(const QString& className, QObject* object) {
    auto* host = dynamic_cast<HostWidget*>(object);
    // Null declines the object and leaves it to Qt's other factories, so ordinary widgets keep
    // their usual interfaces.
    if (host == nullptr || className != QLatin1String("QWidget")) {
        return nullptr;
    }
    const QAccessible::Role role =
        host->Kind() == WindowKind::Dialog ? QAccessible::Dialog : QAccessible::Window;
    return new QAccessibleWidget(host, role);
}

}  // namespace

void InstallAccessibility() {
    QAccessible::removeFactory(WindowInterface);  // one entry, however many runs
    QAccessible::installFactory(WindowInterface);
}

}  // namespace win::detail
