#include "ui/modal_box.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace ui {

int execKeepingActiveWindow(QDialog& box) {
    const QPointer<QWidget> active = QApplication::activeWindow();
    const int result = box.exec();
    if (active && active->isVisible()) active->activateWindow();
    return result;
}

}  // namespace ui
