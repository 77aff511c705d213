#include "ui/veltrano_application.h"

#include <exception>

#include "ui/app_identity.h"
#include "ui/failure_report.h"

namespace ui {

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
    } catch (const std::exception& failure) {
        reportFailure(failure);
        return false;
    }
}

}  // namespace ui
