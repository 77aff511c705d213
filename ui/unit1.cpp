#include "ui/unit1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "page/locale_settings.h"
#include "page/page_generator.h"
#include "ui/access_keys.h"
#include "ui/app_identity.h"
#include "ui/busy_cursor.h"
#include "ui/failure_report.h"
#include "ui/frame_position.h"
#include "ui/layout_scale.h"
#include "ui/password_dialog.h"
#include "ui/table_choice.h"
#include "ui/unit2.h"

namespace ui {

TForm1* Form1 = nullptr;

namespace {

// Stored layout, in pixels at 96 per inch. Button2 starts on Button1's last
// row, so the pair spans 49 rows.
constexpr QPoint kPosition{192, 114};
constexpr int kFontPixels = 11;
constexpr QRect kButton1{0, 0, 305, 25};
constexpr QRect kButton2{0, 24, 305, 25};
constexpr int kMenuItemPaddingX = 4;
constexpr int kMenuItemPaddingY = 2;

QPushButton* makeButton(const char* name, const char* caption, const QRect& geometry, const LayoutScale& scale,
                        QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(scale.rect(geometry.x(), geometry.y(), geometry.width(), geometry.height()));
    button->setAutoDefault(false);
    return button;
}

// Answers the open dialog with a file chosen before it was shown.
class ChosenAlready : public page::FileDialogPresenter {
public:
    explicit ChosenAlready(std::string fileName) : fileName_(std::move(fileName)) {}
    std::optional<page::DialogChoice> present(const page::TFileDialog& dialog) override {
        return page::DialogChoice{fileName_, dialog.FilterIndex};
    }

private:
    std::string fileName_;
};

// Where a page waits for the save dialog: the user's cache folder
// ($XDG_CACHE_HOME or ~/.cache), asked afresh each run.
std::string pageCacheFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return {};
    return QFile::encodeName(cache + QStringLiteral("/veltrano")).toStdString();
}

// The smallest size that holds every visible control of `area`.
QSize boundingSizeOfControls(const QWidget* area) {
    QRect bounds;
    for (const QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) bounds |= child->geometry();
    return QSize(bounds.right() + 1, bounds.bottom() + 1);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));

    const LayoutScale scale = scaleFontToScreen();
    makeClientArea();
    makeButtons(scale);
    makeMainMenu(scale);
    connectControls();
    fitAroundControls();

    setDialogPresenter(desktopDialogs_);
    setTableChooser([this](const std::vector<std::string>& names) { return askForTable(this, names); });
    setPasswordAsker(
        [this](const std::string& tablePath, bool wrongBefore) { return askForPassword(this, tablePath, wrongBefore); });
    regionalSettings_ = page::regionalSettingsFromEnvironment();
    placeFrameWhenShown(*this, kPosition);
    Form1 = this;
}

LayoutScale TForm1::scaleFontToScreen() {
    const QFont designFont = defaultSansFont(kFontPixels);
    const LayoutScale scale = LayoutScale::forScreen(logicalDpiY(), designFont);
    setFont(scale.font(designFont, kFontPixels));
    return scale;
}

void TForm1::makeClientArea() {
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    // Black behind the buttons; they cover it all, so it shows nowhere.
    QPalette black = clientArea_->palette();
    black.setColor(QPalette::Window, Qt::black);
    clientArea_->setPalette(black);
    clientArea_->setAutoFillBackground(true);
}

void TForm1::makeButtons(const LayoutScale& scale) {
    Button1 = makeButton("Button1", "Генерировать веб-страницу", kButton1, scale, clientArea_);
    Button2 = makeButton("Button2", "Просмотреть веб-страницу", kButton2, scale, clientArea_);
}

void TForm1::makeMainMenu(const LayoutScale& scale) {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Narrow item margins, as menu bars of small windows have, so the three
    // commands share one row of the fitted width.
    MainMenu1->setStyleSheet(QStringLiteral("QMenuBar { spacing: 0px; } QMenuBar::item { padding: %1px %2px; }")
                                 .arg(scale(kMenuItemPaddingY))
                                 .arg(scale(kMenuItemPaddingX)));
    const QStringList captions = withAccessKeys(
        {QStringLiteral("Справка"), QStringLiteral("Сайт разработчика"), QStringLiteral("E-mail разработчика")});
    N1 = MainMenu1->addAction(captions[0]);
    N2 = MainMenu1->addAction(captions[1]);
    N3 = MainMenu1->addAction(captions[2]);
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
}

void TForm1::connectControls() {
    connectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectHandler(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectHandler(N1, &QAction::triggered, this, &TForm1::N1Click);
    connectHandler(N2, &QAction::triggered, this, &TForm1::N2Click);
    connectHandler(N3, &QAction::triggered, this, &TForm1::N3Click);
    // F10 takes the keyboard to the menu bar, its first command marked; the
    // arrows move along it, Enter chooses and Esc leaves.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        MainMenu1->setFocus(Qt::MenuBarFocusReason);
        MainMenu1->setActiveAction(N1);
    });
}

// The auto-size fit: the client area takes the bounding size of its
// controls and the window is fixed around it and the menu bar.
void TForm1::fitAroundControls() {
    clientArea_->setFixedSize(boundingSizeOfControls(clientArea_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(clientArea_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::setDialogPresenter(page::FileDialogPresenter& presenter) {
    dialogPresenter_ = &presenter;
    OpenDialog1.setPresenter(&presenter);
    SaveDialog1.setPresenter(&presenter);
}

void TForm1::setLauncher(Launcher& launcher) { launcher_ = &launcher; }

void TForm1::Button1Click() {
    // The window takes input while a table is read, but one run at a time.
    if (reading_.running()) return;
    BusyCursor busy;
    // The run's own copy: a change of the user's formats while the table is
    // read (changeEvent) applies from the next page on.
    const page::RegionalSettings settings = regionalSettings_;
    page::runGeneration(Table1, OpenDialog1, SaveDialog1, settings, vel::systemFileOps(),
                        tableChooser_, pageCacheFolder(),
                        [this](const page::TableReading& reading) { reading_.run(reading); }, passwordAsker_);
}

void TForm1::publishChosenTable(const std::string& fileName) {
    ChosenAlready chosen(fileName);
    OpenDialog1.setPresenter(&chosen);
    const auto restore = qScopeGuard([this] { OpenDialog1.setPresenter(dialogPresenter_); });
    Button1Click();
}

void TForm1::Button2Click() { launcher_->openDocument(SaveDialog1.FileName); }

void TForm1::N1Click() {
    if (Form2 == nullptr) return;
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

void TForm1::N2Click() { launcher_->openAddress(kDeveloperSite); }

void TForm1::N3Click() { launcher_->openAddress(kDeveloperMail); }

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && reading_.running()) {
        reading_.cancel();
        return;
    }
    // Enter clicks the focused button, as Space does; a push button outside
    // a dialog leaves Enter to its window.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); enter && button != nullptr) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window while a table is read cancels the reading; the
    // window stays, as after any cancelled run.
    if (reading_.running()) {
        reading_.cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    // The user's formats apply from the next page on.
    if (event->type() == QEvent::LocaleChange) regionalSettings_ = page::regionalSettingsFromEnvironment();
    QWidget::changeEvent(event);
}

}  // namespace ui
