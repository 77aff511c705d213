// A captioned frame holding one column of radio items, of which the user
// picks one.
//
// Click() fires when the user selects an item that was not selected before,
// by mouse or keyboard; clicking the selected item again, or setting the
// item from code, fires nothing. Within the group the arrow keys move from
// item to item, Right and Down forward, Left and Up back, wrapping at both
// ends, and moving onto an item selects it. Tab reaches the selected item
// only.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

#include "ui/layout_scale.h"

namespace ui {

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    // -1 until an item is selected.
    int ItemIndex() const { return itemIndex_; }
    // Selects an item without firing Click(); an index out of range is ignored.
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    int itemCount() const { return static_cast<int>(buttons_.buttons().size()); }

    // Places the items in a column inside `frame` (design pixels, scaled).
    void place(const QRect& frame, const LayoutScale& scale);

signals:
    void Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The classic frame: an etched line with the caption set into its top
    // edge, so the items' stored places leave the caption its own room.
    void paintEvent(QPaintEvent* event) override;

private:
    void userSelected(int index);
    void letTabReachSelectedOnly();

    QButtonGroup buttons_;
    int itemIndex_ = -1;
};

}  // namespace ui
