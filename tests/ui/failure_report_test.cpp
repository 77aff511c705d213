// The default failure report: the message rule, the box, the silent kind,
// and that the program goes on after a failure left a handler.
#include <QPushButton>

#include "common/exception.h"
#include "ui/failure_report.h"
#include "ui_test_support.h"

using namespace ui_testing;

namespace {

// A button whose click handler fails with whatever it is told to throw,
// connected the way the windows connect theirs.
class FailingButton : public QPushButton {
public:
    std::function<void()> fail;
    int clicks = 0;
    FailingButton() { ui::connectHandler(this, &QPushButton::clicked, this, &FailingButton::onClick); }
    void onClick() {
        ++clicks;
        if (fail) fail();
    }
};

// An object whose event handler fails: such failures reach the report
// through the application object.
class FailingReceiver : public QObject {
public:
    std::function<void()> fail;
    int events = 0;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        ++events;
        if (fail) fail();
        return true;
    }
};

}  // namespace

class FailureReportTest : public QObject {
    Q_OBJECT

private slots:
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Latin letter") << "Cannot create file /tmp/x.html" << "Cannot create file /tmp/x.html.";
        QTest::newRow("Cyrillic letter") << "Нет файла" << "Нет файла.";
        QTest::newRow("digit") << "BDE error $2108" << "BDE error $2108.";
        QTest::newRow("question mark") << "Why?" << "Why?.";
        QTest::newRow("colon") << "Table:" << "Table:.";
        QTest::newRow("slash, just above the full stop") << "/" << "/.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
        QTest::newRow("closing parenthesis") << "failed (error $2C09)" << "failed (error $2C09)";
        QTest::newRow("hyphen, 0x2D") << "a-" << "a-";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("blank") << "a " << "a ";
        QTest::newRow("line break") << "first\nsecond\n" << "first\nsecond\n";
        QTest::newRow("empty") << "" << "";
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ui::failureReportText(message.toStdString()), shown);
    }

    void failureLeavingAHandlerIsReportedAndTheProgramGoesOn() {
        FailingButton button;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        button.fail = [] { throw vel::EDatabaseError("Table1: <b>not</b> a table"); };
        ModalWatcher watcher;
        QTest::mouseClick(&button, Qt::LeftButton);

        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        const SeenBox& box = watcher.boxes.front();
        QCOMPARE(box.title, QString("Veltrano 1.0"));
        QCOMPARE(box.text, QString("Table1: <b>not</b> a table."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{"OK"});
        // The program icon, like every other window of the program.
        QCOMPARE(box.windowIconSizes, (QList<QSize>{{16, 16}, {32, 32}}));
        QVERIFY(!button.isDown());
        QVERIFY(QWidget::mouseGrabber() == nullptr);

        // A standard failure from deeper down is reported the same way.
        button.fail = [] { throw std::runtime_error("Stream write error"); };
        QTest::keyClick(&button, Qt::Key_Space);
        QCOMPARE(watcher.boxes.size(), std::size_t{2});
        QCOMPARE(watcher.boxes.back().text, QString("Stream write error."));

        button.fail = nullptr;
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.clicks, 3);
        QCOMPARE(watcher.boxes.size(), std::size_t{2});
    }

    void failureLeavingAnEventHandlerIsReported() {
        FailingReceiver receiver;
        ModalWatcher watcher;
        receiver.fail = [] { throw vel::EDatabaseError("Table1: Cannot open"); };
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(receiver.events, 2);
        QCOMPARE(watcher.boxes.size(), std::size_t{2});
        QCOMPARE(watcher.boxes[0].text, QString("Table1: Cannot open."));
        QCOMPARE(watcher.boxes[0].title, QString("Veltrano 1.0"));

        receiver.fail = [] { throw vel::EAbort(); };
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(receiver.events, 3);
        QCOMPARE(watcher.boxes.size(), std::size_t{2});
    }

    void silentKindShowsNothing() {
        FailingButton button;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        button.fail = [] { throw vel::EAbort(); };
        ModalWatcher watcher;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.clicks, 2);
        QTest::qWait(50);
        QVERIFY(watcher.boxes.empty());
    }

    void applicationErrorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message without a full stop")
            << "Out of memory" << "Exception EOutOfMemory in module veltrano at 0000ABCD.\nOut of memory.";
        QTest::newRow("message with one") << "Gone." << "Exception EOutOfMemory in module veltrano at 0000ABCD.\nGone.";
        QTest::newRow("message ending otherwise") << "Gone!" << "Exception EOutOfMemory in module veltrano at 0000ABCD.\nGone!.";
        QTest::newRow("empty message") << "" << "Exception EOutOfMemory in module veltrano at 0000ABCD.\n";
    }
    void applicationErrorText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        const void* address = reinterpret_cast<const void*>(quintptr{0xABCD});
        QCOMPARE(ui::applicationErrorText("EOutOfMemory", "veltrano", address, message.toStdString()), shown);
    }
};

VELTRANO_UI_TEST_MAIN(FailureReportTest)
#include "failure_report_test.moc"
