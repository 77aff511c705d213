#include "ui/veltrano_application.h"

#include <QWidget>
#include <exception>

#include "common/exception.h"
#include "ui/app_identity.h"
#include "ui/failure_report.h"

namespace ui {

namespace {

// A handler that failed in the middle of a drag or a press must not leave
// the mouse captured by its widget.
void cancelMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

}  // namespace

VeltranoApplication::VeltranoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Veltrano"));
    setApplicationVersion(QStringLiteral("1.0.0.0"));
    setOrganizationName(QString::fromUtf8(kCompanyName));
    setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    setDesktopFileName(QString::fromUtf8(kApplicationId));
}

bool VeltranoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const vel::EAbort&) {
        cancelMouseCapture();
    } catch (const std::exception& failure) {
        cancelMouseCapture();
        showFailureReport(failure.what());
    }
    // Nothing is undone: the program goes on with the next event.
    return false;
}

}  // namespace ui
