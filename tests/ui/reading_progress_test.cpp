// The main window while a table is read: a progress window after half a
// second, and Cancel, Esc or closing the window ending the run silently;
// a short reading shows nothing. The walk is held at a record until the
// test has acted, so what the window shows meanwhile is certain.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <chrono>
#include <filesystem>
#include <future>

#include "support/memory_table.h"
#include "support/test_support.h"
#include "ui/unit1.h"
#include "ui_test_support.h"

using namespace ui_testing;

namespace {

constexpr std::size_t kRecords = 140000;
// Past the first progress report (every 65536 records), before the second.
constexpr std::size_t kHeldAt = 70000;

std::shared_ptr<testing_support::MemoryTable> tableOf(std::size_t records) {
    auto table = std::make_shared<testing_support::MemoryTable>();
    table->fields = {{"N", engine::ftString}};
    const engine::Value value = table->text("x");
    table->records.assign(records, {value});
    return table;
}

// Counts progress windows that come up anywhere in the program.
class ProgressWindowsShown : public QObject {
public:
    ProgressWindowsShown() { qApp->installEventFilter(this); }
    ~ProgressWindowsShown() override { qApp->removeEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr) ++count;
        return false;
    }
};

enum class Way { CancelButton, EscInProgressWindow, EscInMainWindow, ClosingMainWindow };

}  // namespace

Q_DECLARE_METATYPE(Way)

class ReadingProgressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ui::TForm1> form;
    ScriptedDialogs dialogs;

private slots:
    void init() {
        dialogs = ScriptedDialogs();
        form = std::make_unique<ui::TForm1>();
        form->setDialogPresenter(dialogs);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void longReadingShowsProgressAndEndsSilentlyWhenCancelled_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("countKnown");
        QTest::addColumn<QString>("label");
        const QString ofCount = QStringLiteral("Прочитано записей: 65\u00A0536 из 140\u00A0000");
        QTest::newRow("the Cancel button") << Way::CancelButton << true << ofCount;
        QTest::newRow("Esc in the progress window") << Way::EscInProgressWindow << true << ofCount;
        QTest::newRow("Esc in the main window") << Way::EscInMainWindow << true << ofCount;
        QTest::newRow("closing the main window, the count unknown")
            << Way::ClosingMainWindow << false << QStringLiteral("Прочитано записей: 65\u00A0536");
    }
    void longReadingShowsProgressAndEndsSilentlyWhenCancelled() {
        QFETCH(Way, way);
        QFETCH(bool, countKnown);
        QFETCH(QString, label);
        testing_support::TempDir dir;
        const std::string page = (dir / "page.html").string();
        auto table = tableOf(kRecords);
        if (countKnown) table->recordCountHint = kRecords;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> reachedHold{false};
        table->onRecord = [&, released](std::size_t record) {
            if (record != kHeldAt) return;
            reachedHold = true;
            released.wait_for(std::chrono::seconds(20));
        };
        testing_support::useMemoryTable(form->Table1, table);
        // Were the run to go on, the page would be written.
        dialogs.answers = {page::DialogChoice{"/data/big.dbf", 1}, page::DialogChoice{page, 1}};

        ModalWatcher boxes;
        QElapsedTimer sinceClick;
        qint64 shownAfterMs = -1;
        QString seenLabel, seenTitle, seenCancel;
        int seenMaximum = -1, seenValue = -1;
        bool closeAccepted = false;
        QElapsedTimer sinceHeld;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QProgressDialog* window = form->reading().progressWindow();
            if (shownAfterMs >= 0 || window == nullptr || !window->isVisible()) return;
            // On a busy machine the window may come up before the walk has
            // made its first report: look once the walk is held past it and
            // the window has been refreshed since (every 100 ms).
            if (!reachedHold) return;
            if (!sinceHeld.isValid()) sinceHeld.start();
            if (sinceHeld.elapsed() < 250) return;
            shownAfterMs = sinceClick.elapsed();
            seenLabel = window->labelText();
            seenTitle = window->windowTitle();
            seenCancel = window->findChild<QPushButton*>()->text();
            seenMaximum = window->maximum();
            seenValue = window->value();
            // A second run does not start meanwhile.
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            switch (way) {
                case Way::CancelButton: QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton); break;
                case Way::EscInProgressWindow: QTest::keyClick(window, Qt::Key_Escape); break;
                case Way::EscInMainWindow: QTest::keyClick(form->Button1, Qt::Key_Escape); break;
                case Way::ClosingMainWindow: closeAccepted = form->close(); break;
            }
            release.set_value();
        });
        look.start();
        sinceClick.start();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        look.stop();

        QVERIFY2(shownAfterMs >= 0, "no progress window came up");
        QVERIFY(reachedHold);
        QVERIFY2(shownAfterMs >= ui::ReadingWithProgress::kQuietMs - 20, qPrintable(QString::number(shownAfterMs)));
        QCOMPARE(seenLabel, label);
        QCOMPARE(seenTitle, QStringLiteral("Veltrano 1.0"));
        QCOMPARE(seenCancel, QStringLiteral("Отмена"));
        if (countKnown) {
            QCOMPARE(seenMaximum, 1000);
            QCOMPARE(seenValue, 468);  // 65536 of 140000, in tenths of a per cent
        } else {
            QCOMPARE(seenMaximum, 0);  // a bar that only shows work going on
        }
        // Nothing written, no save dialog, no message; the window as before.
        QCOMPARE(dialogs.shown, std::vector<page::TFileDialog::Mode>{page::TFileDialog::Mode::Open});
        QVERIFY(!std::filesystem::exists(page));
        QVERIFY(boxes.boxes.empty());
        QVERIFY(form->reading().progressWindow() == nullptr);
        QVERIFY(!closeAccepted);
        QVERIFY(form->isVisible());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // The next click publishes as usual, too quickly for a progress window.
        ProgressWindowsShown shown;
        form->Table1.Close();
        testing_support::useMemoryTable(form->Table1, tableOf(2));
        dialogs.answers = {page::DialogChoice{"/data/small.dbf", 1}, page::DialogChoice{page, 1}};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QVERIFY(testing_support::readFile(page).find("/data/small.dbf") != std::string::npos);
        QCOMPARE(shown.count, 0);
        // Not reading, the window closes when asked.
        QVERIFY(form->close());
    }

    void failureDuringALongReadingIsReported() {
        auto table = tableOf(kRecords);
        table->onRecord = [](std::size_t record) {
            if (record == kHeldAt) throw std::runtime_error("Record 70001 is damaged");
            if (record == 1) std::this_thread::sleep_for(std::chrono::milliseconds(700));
        };
        testing_support::useMemoryTable(form->Table1, table);
        dialogs.answers = {page::DialogChoice{"/data/big.dbf", 1}};
        ProgressWindowsShown shown;
        ModalWatcher boxes;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(shown.count, 1);
        QCOMPARE(boxes.boxes.size(), std::size_t{1});
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Record 70001 is damaged."));
        QCOMPARE(dialogs.shown, std::vector<page::TFileDialog::Mode>{page::TFileDialog::Mode::Open});
        QVERIFY(form->reading().progressWindow() == nullptr);
    }
};

VELTRANO_UI_TEST_MAIN(ReadingProgressTest)
#include "reading_progress_test.moc"
