// Start-up and tear-down in this process: the windows it creates, the exit
// codes, and the last-resort report of a failure before the loop runs.
#include "app/startup.h"
#include "common/exception.h"
#include "engine/engine_session.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui/ui_test_support.h"

using namespace ui_testing;

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void closingTheMainWindowEndsTheProgramWithZero() {
        // Seen from inside the loop; the main window is closed whatever is
        // seen, so a wrong state cannot keep the loop running.
        struct {
            bool bothCreated = false, mainShown = false, informationHidden = false, engineIdle = false;
            bool closingInformationHides = false;
        } seen;
        // Posted before the loop starts, and posted again from there so it
        // runs after the loop's first event, which shows the main window.
        QTimer::singleShot(0, [&seen] { QTimer::singleShot(0, [&seen] {
            seen.bothCreated = ui::Form1 != nullptr && ui::Form2 != nullptr;
            if (!seen.bothCreated) return QApplication::exit(1);
            seen.mainShown = ui::Form1->isVisible();
            seen.informationHidden = !ui::Form2->isVisible();
            seen.engineIdle = !engine::engineStarted();
            ui::Form1->N1Click();
            const bool shown = ui::Form2->isVisible();
            ui::Form2->close();
            seen.closingInformationHides = shown && ui::Form2 != nullptr && !ui::Form2->isVisible();
            // The main window ends the loop even with the other one shown.
            ui::Form1->N1Click();
            ui::Form1->close();
        }); });
        ui::VeltranoApplication& application = *static_cast<ui::VeltranoApplication*>(qApp);
        QCOMPARE(app::run(application), app::kExitClosed);
        QVERIFY(seen.bothCreated);
        QVERIFY(seen.mainShown);
        QVERIFY(seen.informationHidden);
        QVERIFY(seen.engineIdle);
        QVERIFY(seen.closingInformationHides);
        QVERIFY(ui::Form1 == nullptr && ui::Form2 == nullptr);
    }

    void failureWhileStartingShowsApplicationErrorAndGivesOne() {
        ModalWatcher watcher;
        ui::VeltranoApplication& application = *static_cast<ui::VeltranoApplication*>(qApp);
        const int code = app::run(application, [] { throw vel::EDatabaseError("Window description is damaged"); });
        QCOMPARE(code, app::kExitStartUpFailure);
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        const SeenBox& box = watcher.boxes.front();
        QCOMPARE(box.title, QString("Application Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{"OK"});
        const QRegularExpression format(
            "^Exception EDatabaseError in module startup_test at [0-9A-F]{8,16}\\.\\nWindow description is damaged\\.$");
        QVERIFY2(format.match(box.text).hasMatch(), qPrintable(box.text));
    }
};

VELTRANO_UI_TEST_MAIN(StartupTest)
#include "startup_test.moc"
