#include "ui/radio_group.h"

#include <QKeyEvent>
#include <QPainter>

namespace ui {

namespace {

// The column's measures, after the classic rule: the items share the
// frame's height less the caption's line and a 5-pixel margin, the first
// one starting a pixel below the caption line plus half what the division
// leaves over; they are inset 8 pixels and 10 narrower than the frame.
constexpr int kItemsBottomMargin = 5;
constexpr int kFirstItemGap = 1;
constexpr int kItemLeft = 8;
constexpr int kItemWidthLess = 10;
// The caption sits this far in from the frame's left edge, with a little
// room on either side where the frame line is broken.
constexpr int kCaptionLeft = 8;
constexpr int kCaptionGap = 2;

// An item answers a click anywhere on its row, not only on its circle and text.
class RadioItem : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

int stepOf(int key) {
    switch (key) {
        case Qt::Key_Right:
        case Qt::Key_Down: return 1;
        case Qt::Key_Left:
        case Qt::Key_Up: return -1;
        default: return 0;
    }
}

}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new RadioItem(items[i], this);
        buttons_.addButton(button, i);
        button->installEventFilter(this);
    }
    buttons_.setExclusive(true);
    connect(&buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) userSelected(id);
    });
    letTabReachSelectedOnly();
}

QRadioButton* TRadioGroup::item(int index) const { return qobject_cast<QRadioButton*>(buttons_.button(index)); }

void TRadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= itemCount()) return;
    itemIndex_ = index;
    item(index)->setChecked(true);
    letTabReachSelectedOnly();
}

void TRadioGroup::userSelected(int index) {
    // setItemIndex() has set itemIndex_ already, so only a choice of the
    // user's gets here with a new index.
    if (index == itemIndex_) return;
    itemIndex_ = index;
    letTabReachSelectedOnly();
    emit Click();
}

void TRadioGroup::letTabReachSelectedOnly() {
    for (int i = 0; i < itemCount(); ++i)
        item(i)->setFocusPolicy(i == itemIndex_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::place(const QRect& frame, const LayoutScale& scale) {
    setGeometry(scale.rect(frame.x(), frame.y(), frame.width(), frame.height()));
    const int count = itemCount();
    if (count == 0) return;
    // Worked in design pixels, with the design line height, and scaled as
    // a whole, so the column fits the frame the same way on every screen.
    const int available = frame.height() - LayoutScale::kDesignTextHeight - kItemsBottomMargin;
    const int itemHeight = available / count;
    const int top = LayoutScale::kDesignTextHeight + kFirstItemGap + (available % count) / 2;
    for (int i = 0; i < count; ++i)
        item(i)->setGeometry(scale.rect(kItemLeft, top + i * itemHeight, frame.width() - kItemWidthLess, itemHeight));
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = stepOf(key->key());
    const int count = itemCount();
    if (step == 0 || count == 0 || key->modifiers() & ~Qt::KeypadModifier) return QGroupBox::eventFilter(watched, event);

    const int from = buttons_.id(qobject_cast<QAbstractButton*>(watched));
    const int to = (from + step + count) % count;
    item(to)->setFocus(Qt::OtherFocusReason);
    item(to)->setChecked(true);
    return true;
}

void TRadioGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    const QRect frame = rect().adjusted(0, lineY, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));

    const QString caption = title();
    if (caption.isEmpty()) return;
    const QRect captionRect(kCaptionLeft, 0, metrics.horizontalAdvance(caption) + 2 * kCaptionGap, metrics.height());
    painter.fillRect(captionRect, palette().color(backgroundRole()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(captionRect, Qt::AlignCenter, caption);
}

}  // namespace ui
