#include "ui/failure_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "common/exception.h"
#include "ui/app_identity.h"
#include "ui/modal_box.h"

namespace ui {

namespace {

constexpr char kFullStop = '.';

void showStopBox(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // The text is the failure's own words; markup in a file name must show
    // as it is.
    box.setTextFormat(Qt::PlainText);
    execKeepingActiveWindow(box);
}

// A handler that failed in the middle of a drag or a press must not leave
// the mouse captured by its widget.
void cancelMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

}  // namespace

QString failureReportText(const std::string& message) {
    std::string text = message;
    // The text is UTF-8: a last byte above the full stop is either an ASCII
    // character above it or part of a non-ASCII character, whose code is
    // above it too.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>(kFullStop))
        text += kFullStop;
    return QString::fromStdString(text);
}

void showFailureReport(const std::string& message) { showStopBox(QString::fromUtf8(kApplicationTitle), failureReportText(message)); }

void reportFailure(const std::exception& failure) {
    cancelMouseCapture();
    if (dynamic_cast<const vel::EAbort*>(&failure) != nullptr) return;
    showFailureReport(failure.what());
}

QString applicationErrorText(const char* className, const QString& module, const void* address,
                             const std::string& message) {
    QString text = QStringLiteral("Exception %1 in module %2 at %3.\n")
                       .arg(QString::fromUtf8(className), module,
                            QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 8, 16, QChar(u'0')).toUpper());
    text += QString::fromStdString(message);
    if (!message.empty() && message.back() != kFullStop) text += QChar(u'.');
    return text;
}

void showApplicationError(const QString& text) { showStopBox(QStringLiteral("Application Error"), text); }

}  // namespace ui
