#include "ui/frame_position.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ui {

namespace {

// A window manager frames a new window within a few event loop turns; two
// seconds cover a loaded machine.
constexpr int kLookEveryMs = 25;
constexpr int kLooks = 80;

void placeFrameOnceFramed(QWidget& window, QPoint corner);

// Places its window's frame at its first showing, then goes.
class FirstShowing : public QObject {
public:
    FirstShowing(QWidget& window, QPoint corner) : QObject(&window), window_(window), corner_(corner) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            placeFrameOnceFramed(window_, corner_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
    QPoint corner_;
};

}  // namespace

QPoint cornerInside(QPoint corner, QSize size, const QRect& screen) {
    const int x = std::max(screen.left(), std::min(corner.x(), screen.left() + screen.width() - size.width()));
    const int y = std::max(screen.top(), std::min(corner.y(), screen.top() + screen.height() - size.height()));
    return {x, y};
}

namespace {

void placeFrameOnceFramed(QWidget& window, QPoint corner) {
    auto* timer = new QTimer(&window);
    timer->setInterval(kLookEveryMs);
    QObject::connect(timer, &QTimer::timeout, &window, [timer, &window, corner, looks = 0]() mutable {
        QWindow* native = window.windowHandle();
        const QMargins frame = native != nullptr ? native->frameMargins() : QMargins();
        const bool lastLook = ++looks == kLooks;
        if (frame.isNull() && !lastLook) return;
        timer->stop();
        timer->deleteLater();
        if (native == nullptr) return;
        const QSize outer = native->geometry().size().grownBy(frame);
        const QPoint place = cornerInside(corner, outer, native->screen()->availableGeometry());
        // Unframed and inside the screen already: left where it is.
        if (frame.isNull() && place == corner) return;
        native->setPosition(place + QPoint(frame.left(), frame.top()));
    });
    timer->start();
}

}  // namespace

void placeFrameWhenShown(QWidget& window, QPoint corner) {
    window.move(corner);
    new FirstShowing(window, corner);
}

}  // namespace ui
