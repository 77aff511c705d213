#include "app/display_required.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"

namespace app {

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList heldBack;

void endForWantOfADisplay(const QString& qtMessage) {
    const bool platform = qtMessage.contains(QStringLiteral("platform plugin"));
    if (platform) {
        std::fputs(
            "veltrano: no display to show the window on (set DISPLAY or WAYLAND_DISPLAY, or start it from a "
            "desktop); veltrano-publish publishes tables without one\n",
            stderr);
    } else {
        std::fprintf(stderr, "veltrano: %s\n", qUtf8Printable(qtMessage));
    }
    std::fflush(stderr);
    // Nothing was built that would need tearing down.
    std::_Exit(kExitStartUpFailure);
}

void holdBack(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) endForWantOfADisplay(message);
    heldBack.append(context.category != nullptr && qstrcmp(context.category, "default") != 0
                        ? QString::fromUtf8(context.category) + QStringLiteral(": ") + message
                        : message);
}

}  // namespace

DisplayRequired::DisplayRequired() { previousHandler = qInstallMessageHandler(holdBack); }

DisplayRequired::~DisplayRequired() {
    qInstallMessageHandler(previousHandler);
    for (const QString& message : heldBack) qWarning("%s", qUtf8Printable(message));
    heldBack.clear();
}

}  // namespace app
