#include "ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

NotBusyWhileAsking::NotBusyWhileAsking() : wasBusy_(QGuiApplication::overrideCursor() != nullptr) {
    if (wasBusy_) QGuiApplication::restoreOverrideCursor();
}

NotBusyWhileAsking::~NotBusyWhileAsking() {
    if (wasBusy_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

}  // namespace ui
