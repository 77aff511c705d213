#include "ui/frame_position.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// A window manager frames a new window within a few event loop turns; two
// seconds cover a loaded machine.
constexpr int kLookEveryMs = 25;
constexpr int kLooks = 80;

}  // namespace

void placeFrameOnceFramed(QWidget& window, QPoint corner) {
    auto* timer = new QTimer(&window);
    timer->setInterval(kLookEveryMs);
    QObject::connect(timer, &QTimer::timeout, &window, [timer, &window, corner, looks = 0]() mutable {
        QWindow* native = window.windowHandle();
        const QMargins frame = native != nullptr ? native->frameMargins() : QMargins();
        if (!frame.isNull()) native->setPosition(corner + QPoint(frame.left(), frame.top()));
        if (!frame.isNull() || ++looks == kLooks) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace ui
