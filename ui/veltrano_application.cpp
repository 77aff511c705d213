#include "ui/veltrano_application.h"

#include <exception>

#include "ui/app_identity.h"
#include "ui/failure_report.h"
#include "ui/program_icon.h"

namespace ui {

VeltranoApplication::VeltranoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The X11 window class is the application name and the Wayland app id the
    // desktop file name: both are the desktop id, so docks group the window
    // with its launcher. No display name is set: Qt would append it to the
    // title of every dialog.
    setApplicationName(QString::fromUtf8(kApplicationId));
    setApplicationVersion(QStringLiteral("1.0.0.0"));
    setOrganizationName(QString::fromUtf8(kCompanyName));
    setDesktopFileName(QString::fromUtf8(kApplicationId));
    // Every window of the program carries its icon: the two windows, the
    // progress window, the file dialogs and every message box.
    setWindowIcon(programIcon());
}

bool VeltranoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        reportFailure(failure);
        return false;
    }
}

}  // namespace ui
