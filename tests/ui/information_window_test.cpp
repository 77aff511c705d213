// The information window: its layout, what each item does, the keyboard,
// that hiding and showing it again keeps its state, and the rule that keeps
// a window's frame inside the screen (seen in an X server at twice the
// scale in reading_in_x_server.cpp).
#include "ui/app_identity.h"
#include "ui/frame_position.h"
#include "ui/unit2.h"
#include "ui_test_support.h"

using namespace ui_testing;

class InformationWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ui::TForm2> form;

    QRadioButton* item(int index) const { return form->RadioGroup1->item(index); }

    void showForm() {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

private slots:
    void init() { form = std::make_unique<ui::TForm2>(); }
    void cleanup() { form.reset(); }

    void frameKeptInsideTheScreen_data() {
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        // A 640 x 512 screen: 1280 x 1024 pixels at twice the scale.
        QTest::newRow("inside: stays") << QPoint(192, 114) << QSize(313, 100) << QPoint(192, 114);
        QTest::newRow("touching the right edge: stays") << QPoint(340, 234) << QSize(300, 224) << QPoint(340, 234);
        QTest::newRow("6 px past the right edge") << QPoint(346, 234) << QSize(300, 224) << QPoint(340, 234);
        QTest::newRow("past the bottom") << QPoint(100, 400) << QSize(300, 224) << QPoint(100, 288);
        QTest::newRow("left of and above the screen") << QPoint(-20, -5) << QSize(300, 224) << QPoint(0, 0);
        QTest::newRow("wider than the screen: its left edge") << QPoint(50, 10) << QSize(700, 100) << QPoint(0, 10);
    }
    void frameKeptInsideTheScreen() {
        QFETCH(QPoint, corner);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        QCOMPARE(ui::cornerInside(corner, size, QRect(0, 0, 640, 512)), placed);
    }

    void createdHiddenWithItsStoredLayout() {
        QCOMPARE(ui::Form2, form.get());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Veltrano 1.0"));
        QCOMPARE(form->pos(), QPoint(346, 234));
        QCOMPARE(form->size(), QSize(296, 197));
        QCOMPARE(form->Label1->geometry(), QRect(8, 8, 281, 25));
        QCOMPARE(form->Label1->text(), QString("Veltrano 1.0"));
        QCOMPARE(form->Label1->font().pixelSize(), 13);
        QCOMPARE(form->Label1->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        QCOMPARE(form->BitBtn1->geometry(), QRect(112, 160, 75, 25));
        QCOMPARE(form->BitBtn1->text(), QString("OK"));
        QVERIFY(!form->BitBtn1->icon().isNull());
        QCOMPARE(form->RadioGroup1->geometry(), QRect(8, 40, 281, 113));
        QCOMPARE(form->RadioGroup1->title(), QString("Информация"));

        const QStringList captions{"Программа", "Автор", "Издатель", "Дата изготовления", "О программе"};
        QCOMPARE(form->RadioGroup1->itemCount(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(item(i)->text(), captions[i]);
            QCOMPARE(item(i)->geometry(), QRect(8, 14 + 19 * i, 271, 19));
        }
        QCOMPARE(form->RadioGroup1->ItemIndex(), 0);
        QVERIFY(item(0)->isChecked());
    }

    void itemsPutTheirTextInTheLabel_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("author") << 1 << QString::fromUtf8(ui::kAuthorName);
        QTest::newRow("publisher") << 2 << QString("Quenlow Utilities Corp.");
        QTest::newRow("build date") << 3 << QString("04.01.2003");
    }
    void itemsPutTheirTextInTheLabel() {
        QFETCH(int, index);
        QFETCH(QString, label);
        showForm();
        ModalWatcher watcher;
        QTest::mouseClick(item(index), Qt::LeftButton);
        QCOMPARE(form->RadioGroup1->ItemIndex(), index);
        QCOMPARE(form->Label1->text(), label);
        QTest::mouseClick(item(0), Qt::LeftButton);
        QCOMPARE(form->Label1->text(), QString("Veltrano 1.0"));
        QVERIFY(watcher.boxes.empty());
    }

    void aboutShowsTheDescriptionOncePerChoice() {
        showForm();
        ModalWatcher watcher;
        QTest::mouseClick(item(3), Qt::LeftButton);
        QTest::mouseClick(item(4), Qt::LeftButton);
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        const SeenBox& box = watcher.boxes.front();
        QCOMPARE(box.title, QString("Information"));
        QCOMPARE(box.text, QString("Программа Veltrano 1.0 генерирует веб-страницы на основе баз данных"));
        QCOMPARE(box.textLines, 1);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(box.okIsDefault && box.okIsEscape);
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QVERIFY(box.parent == nullptr);  // centred on the screen
        // The label keeps the date.
        QCOMPARE(form->Label1->text(), QString("04.01.2003"));

        // Clicking the selected item again shows nothing; choosing it anew does.
        QTest::mouseClick(item(4), Qt::LeftButton);
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        QTest::mouseClick(item(2), Qt::LeftButton);
        QTest::mouseClick(item(4), Qt::LeftButton);
        QCOMPARE(watcher.boxes.size(), std::size_t{2});
    }

    void arrowKeysMoveAndWrap() {
        showForm();
        ModalWatcher watcher;
        QTest::mouseClick(item(3), Qt::LeftButton);
        QVERIFY(item(3)->hasFocus());

        QTest::keyClick(item(3), Qt::Key_Down);
        QCOMPARE(form->RadioGroup1->ItemIndex(), 4);
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        QTRY_VERIFY(item(4)->hasFocus());

        QTest::keyClick(item(4), Qt::Key_Down);
        QCOMPARE(form->RadioGroup1->ItemIndex(), 0);
        QCOMPARE(form->Label1->text(), QString("Veltrano 1.0"));
        QVERIFY(item(0)->hasFocus());

        QTest::keyClick(item(0), Qt::Key_Up);
        QCOMPARE(form->RadioGroup1->ItemIndex(), 4);
        QTest::keyClick(item(4), Qt::Key_Left);
        QTest::keyClick(item(3), Qt::Key_Right);
        QCOMPARE(form->RadioGroup1->ItemIndex(), 4);
        QCOMPARE(watcher.boxes.size(), std::size_t{3});
    }

    void tabReachesTheSelectedItemOnly() {
        showForm();
        QVERIFY(form->BitBtn1->hasFocus());
        form->RadioGroup1->setItemIndex(2);
        QTest::keyClick(form->BitBtn1, Qt::Key_Tab);
        QVERIFY(item(2)->hasFocus());
        QTest::keyClick(item(2), Qt::Key_Tab);
        QVERIFY(form->BitBtn1->hasFocus());
    }

    void enterHidesEscDoesNot() {
        showForm();
        QTest::keyClick(form->BitBtn1, Qt::Key_Escape);
        QTest::keyClick(item(0), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QTest::keyClick(form->BitBtn1, Qt::Key_Return);
        QVERIFY(!form->isVisible());

        showForm();
        QTest::mouseClick(item(1), Qt::LeftButton);
        QTest::keyClick(item(1), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!form->isVisible());
    }

    void hidingAndShowingKeepsTheState() {
        showForm();
        QTest::mouseClick(item(2), Qt::LeftButton);
        form->move(400, 300);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(form->close());  // the close box: hidden, not destroyed
        showForm();
        QCOMPARE(form->RadioGroup1->ItemIndex(), 2);
        QCOMPARE(form->Label1->text(), QString("Quenlow Utilities Corp."));
        QCOMPARE(form->pos(), QPoint(400, 300));
        QCOMPARE(form->size(), QSize(296, 197));
    }
};

VELTRANO_UI_TEST_MAIN(InformationWindowTest)
#include "information_window_test.moc"
