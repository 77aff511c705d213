// The main window in a real X server under a window manager while a large
// dBASE table is read: the screen is grabbed during the walk, and the
// progress window and the main window must be on it as they draw
// themselves, even after another window has covered the main window and gone;
// Cancel and Esc end the run with no save dialog and no page, and the window
// publishes afterwards. A small table shows no progress window. At twice the
// scale on a 1280-pixel screen the information window stays inside it.
// Run by in_x_server.sh; the screenshots go to the folder in SCREENSHOTS.
#include <sched.h>

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScreen>
#include <QSet>
#include <filesystem>
#include <fstream>

#include "support/dbf_builder.h"
#include "support/test_support.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui/ui_test_support.h"

using namespace ui_testing;

namespace {

// A hundred logical fields to the record: cheap to write, slow to read
// (a cell each), so that 4M records (400 MB) take several seconds on the
// two processors the test keeps to.
constexpr std::uint32_t kRecords = 4'000'000;
constexpr int kFields = 100;

void writeLargeTable(const std::filesystem::path& path) {
    testing_support::DbfLayout layout;
    for (int i = 0; i < kFields; ++i) layout.fields.push_back({"L" + std::to_string(i), 'L', 1});
    layout.headerCount = kRecords;
    layout.endMarker = false;
    std::string record = " ";
    for (int i = 0; i < kFields; ++i) record += i % 2 ? 'T' : 'F';
    std::string block;
    for (int i = 0; i < 10000; ++i) block += record;
    std::ofstream out(path, std::ios::binary);
    out << testing_support::buildDbf(layout);
    for (std::uint32_t written = 0; written < kRecords; written += 10000) out << block;
    out << '\x1A';
    QVERIFY(out.good());
}

// What the X server shows in `rect` (screen coordinates).
QImage onScreen(const QRect& rect) {
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

// The share of pixels of `screen` that differ from `drawn`, the widget as
// it draws itself.
double differingShare(const QImage& screen, const QImage& drawn) {
    if (screen.size() != drawn.size()) return 1.0;
    const QImage a = screen.convertToFormat(QImage::Format_RGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return static_cast<double>(differing) / static_cast<double>(a.width() * a.height());
}

int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

QRect onScreenRect(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

void saveScreenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("SCREENSHOTS");
    if (folder.isEmpty()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name, "PNG");
}

// Lets the event loop run for `ms`.
void wait(int ms) { QTest::qWait(ms); }

}  // namespace

class ReadingInXServerTest : public QObject {
    Q_OBJECT

    testing_support::TempDir dir;

private slots:
    void initTestCase() {
        // Two processors: the walk goes in parts on two threads.
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        QVERIFY(::sched_getaffinity(0, sizeof cpus, &cpus) == 0);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
            if (CPU_ISSET(cpu, &cpus)) {
                CPU_SET(cpu, &two);
                ++kept;
            }
        QVERIFY(::sched_setaffinity(0, sizeof two, &two) == 0);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(QString::fromStdString((dir / "cache").string())));
    }

    void longReadingKeepsDrawingAndIsCancelled_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("the Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void longReadingKeepsDrawingAndIsCancelled() {
        QFETCH(bool, byEsc);
        const QString name = byEsc ? QStringLiteral("esc") : QStringLiteral("cancel");
        const std::filesystem::path table = dir / "large.dbf";
        if (!std::filesystem::exists(table)) writeLargeTable(table);
        ui::TForm1 form;
        ScriptedDialogs dialogs;
        form.setDialogPresenter(dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        wait(500);
        const std::string page = (dir / "page.html").string();
        dialogs.answers = {page::DialogChoice{table.string(), 1}, page::DialogChoice{page, 1}};

        QElapsedTimer reading;
        qint64 cancelledAtMs = -1;
        bool acted = false;
        double mainWindowDiffers = 1, cancelDiffers = 1;
        int mainWindowColours = 0;
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QProgressDialog* window = form.reading().progressWindow();
            if (acted || window == nullptr || !window->isVisible()) return;
            acted = true;
            look.stop();
            // Another window covers the main window and goes: the main
            // window must draw itself again meanwhile.
            QWidget cover;
            cover.setWindowFlag(Qt::FramelessWindowHint);
            cover.setAutoFillBackground(true);
            QPalette red = cover.palette();
            red.setColor(QPalette::Window, Qt::red);
            cover.setPalette(red);
            cover.setGeometry(form.frameGeometry().adjusted(-10, -10, 10, 10));
            cover.show();
            wait(250);
            cover.hide();
            wait(350);
            QVERIFY2(form.reading().progressWindow() == window, "the reading ended before the screenshot");
            saveScreenshot(name + QStringLiteral("-during.png"));
            const QImage mainWindow = onScreen(onScreenRect(form));
            mainWindowColours = colours(mainWindow);
            mainWindowDiffers = differingShare(mainWindow, form.grab().toImage());
            auto* cancel = window->findChild<QPushButton*>();
            cancelDiffers = differingShare(onScreen(onScreenRect(*cancel)), cancel->grab().toImage());
            cancelledAtMs = reading.elapsed();
            if (byEsc) {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        look.start();
        reading.start();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const qint64 readMs = reading.elapsed();
        qInfo("%s: cancelled after %lld ms of reading, the run ended %lld ms later", qPrintable(name),
              static_cast<long long>(cancelledAtMs), static_cast<long long>(readMs - cancelledAtMs));

        QVERIFY2(acted, "no progress window came up");
        QVERIFY2(mainWindowColours > 3, "the main window is blank on the screen");
        QVERIFY2(mainWindowDiffers < 0.02, qPrintable(QString::number(mainWindowDiffers)));
        QVERIFY2(cancelDiffers < 0.02, qPrintable(QString::number(cancelDiffers)));
        QCOMPARE(dialogs.shown, std::vector<page::TFileDialog::Mode>{page::TFileDialog::Mode::Open});
        QVERIFY(!std::filesystem::exists(page));

        // The window as before, drawn, and the progress window gone.
        wait(500);
        saveScreenshot(name + QStringLiteral("-after.png"));
        QVERIFY(form.reading().progressWindow() == nullptr);
        QVERIFY(differingShare(onScreen(onScreenRect(form)), form.grab().toImage()) < 0.02);

        // A small table publishes at once, with no progress window.
        const std::filesystem::path small = dir / "small.dbf";
        testing_support::writeFile(small, testing_support::singleValueDbf("ab"));
        form.Table1.Close();
        dialogs.answers = {page::DialogChoice{small.string(), 1}, page::DialogChoice{page, 1}};
        bool progressShown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { progressShown |= form.reading().progressWindow() != nullptr; });
        watch.start(5);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        watch.stop();
        QVERIFY(!progressShown);
        QVERIFY(testing_support::readFile(page).find("small.dbf") != std::string::npos);
        std::filesystem::remove(page);
    }

    // Run at twice the scale on a 1280-pixel screen.
    void informationWindowStaysInsideTheScreen() {
        ui::TForm1 form;
        ui::TForm2 information;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.N1Click();
        QVERIFY(QTest::qWaitForWindowExposed(&information));
        const QRect screen = information.screen()->availableGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(screen.contains(information.frameGeometry()), 3000);
        QVERIFY(information.frameGeometry() != information.geometry());  // framed by the window manager
        wait(300);
        saveScreenshot(QStringLiteral("information-at-200.png"));
    }
};

VELTRANO_UI_TEST_MAIN(ReadingInXServerTest)
#include "reading_in_x_server.moc"
