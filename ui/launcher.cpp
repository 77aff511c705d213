#include "ui/launcher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace ui {

void DesktopLauncher::openDocument(const std::string& path) {
    if (path.empty()) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void DesktopLauncher::openAddress(const std::string& url) {
    if (url.empty()) return;
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace ui
