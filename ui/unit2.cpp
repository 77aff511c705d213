#include "ui/unit2.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>

#include "ui/app_identity.h"
#include "ui/failure_report.h"
#include "ui/frame_position.h"
#include "ui/layout_scale.h"
#include "ui/modal_box.h"

namespace ui {

TForm2* Form2 = nullptr;

namespace {

// Stored layout, in pixels at 96 per inch. The window's outer size of
// 304 x 224 holds a client area of 296 x 197 inside a 4-pixel sizing frame
// and a 19-pixel caption bar; Qt sizes the client area.
constexpr QPoint kPosition{346, 234};
constexpr QSize kClientSize{296, 197};
constexpr int kWindowFontPixels = 11;
constexpr int kLabelFontPixels = 13;
constexpr QRect kLabel{8, 8, 281, 25};
constexpr QRect kOkButton{112, 160, 75, 25};
constexpr QRect kGroup{8, 40, 281, 113};
constexpr int kTickSize = 18;

enum Item { kProgramItem, kAuthorItem, kPublisherItem, kBuildDateItem, kAboutItem };

const QStringList& itemCaptions() {
    static const QStringList captions{QStringLiteral("Программа"), QStringLiteral("Автор"),
                                      QStringLiteral("Издатель"), QStringLiteral("Дата изготовления"),
                                      QStringLiteral("О программе")};
    return captions;
}

// The text the label shows for an item; the last item has none.
QString labelTextOf(int item) {
    switch (item) {
        case kProgramItem: return QString::fromUtf8(kApplicationTitle);
        case kAuthorItem: return QString::fromUtf8(kAuthorName);
        case kPublisherItem: return QString::fromUtf8(kCompanyName);
        case kBuildDateItem: return QString::fromUtf8(kBuildDate);
        default: return QString();
    }
}

// The OK button's picture: a green tick on a clear ground.
QIcon okTick() {
    QPixmap pixmap(kTickSize, kTickSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(3, 9);
    tick.lineTo(7, 14);
    tick.lineTo(15, 4);
    painter.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    return QIcon(pixmap);
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    // Closing the main window ends the program even while this one is shown.
    setAttribute(Qt::WA_QuitOnClose, false);

    const QFont designFont = defaultSansFont(kWindowFontPixels);
    const LayoutScale scale = LayoutScale::forScreen(logicalDpiY(), designFont);
    setFont(scale.font(designFont, kWindowFontPixels));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    Label1 = new QLabel(QString::fromUtf8(kApplicationTitle), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(scale.font(designFont, kLabelFontPixels));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setGeometry(scale.rect(kLabel.x(), kLabel.y(), kLabel.width(), kLabel.height()));

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(okTick());
    BitBtn1->setIconSize(QSize(scale(kTickSize), scale(kTickSize)));
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(scale.rect(kOkButton.x(), kOkButton.y(), kOkButton.width(), kOkButton.height()));
    connectHandler(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);

    RadioGroup1 = new TRadioGroup(QStringLiteral("Информация"), itemCaptions(), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->place(kGroup, scale);
    RadioGroup1->setItemIndex(kProgramItem);
    connectHandler(RadioGroup1, &TRadioGroup::Click, this, &TForm2::RadioGroup1Click);

    setTabOrder(BitBtn1, RadioGroup1);
    BitBtn1->setFocus(Qt::OtherFocusReason);

    placeFrameWhenShown(*this, kPosition);
    resize(scale(kClientSize.width()), scale(kClientSize.height()));
    Form2 = this;
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::RadioGroup1Click() {
    const int item = RadioGroup1->ItemIndex();
    if (item >= kProgramItem && item <= kBuildDateItem) {
        Label1->setText(labelTextOf(item));
    } else if (item == kAboutItem) {
        showDescription();
    }
}

void TForm2::BitBtn1Click() { close(); }

void TForm2::showDescription() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QString::fromUtf8(kDescription),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("DescriptionDialog"));
    // The description is one line: a message box wraps text wider than half
    // the screen or 500 pixels unless its label asks for the whole width
    // (and a character more, as the wrapping layout measures in fractions).
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics metrics = label->fontMetrics();
        label->setMinimumWidth(metrics.horizontalAdvance(label->text()) + metrics.averageCharWidth() +
                               2 * label->margin());
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // No owner: the box stands in the middle of the screen, not of this window,
    // and, being application-modal, still holds every window of the program.
    box.setWindowModality(Qt::ApplicationModal);
    execKeepingActiveWindow(box);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The OK button is the window's default button, wherever the focus is.
            BitBtn1->click();
            return;
        case Qt::Key_Escape:
            // No control of this window answers Esc: it stays open.
            event->accept();
            return;
        default: QWidget::keyPressEvent(event);
    }
}

}  // namespace ui
