// The desktop's file dialog behind the open and save dialogs: what it is
// shown, what it hands back, and that saving asks before replacing a file.
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

#include "support/test_support.h"
#include "ui/busy_cursor.h"
#include "ui/qt_file_dialog.h"
#include "ui_test_support.h"

using namespace ui_testing;

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void filtersShowTheirTextAndMatchAnyCase() {
        const ui::NameFilters open = ui::nameFiltersOf(page::makeOpenDialog().Filter);
        QCOMPARE(open.shown, (QStringList{"*.DB", "*.DBF", "*.XML", "*.MDB"}));
        const ui::NameFilters save = ui::nameFiltersOf(page::makeSaveDialog().Filter);
        QCOMPARE(save.shown, (QStringList{"*.HTML", "*.SHTML", "*.HTM"}));

        const QString dbf = ui::caseBlindPattern("*.dbf");
        for (const char* name : {"goods.dbf", "GOODS.DBF", "Goods.Dbf"})
            QVERIFY2(QDir::match(dbf, name), name);
        for (const char* name : {"goods.db", "goods.dbfx", "goods.fpt"}) QVERIFY2(!QDir::match(dbf, name), name);
        QCOMPARE(ui::caseBlindPattern("*.db"), QString("*.[dD][bB]"));

        QCOMPARE(ui::defaultSuffixOf("*.db"), QString("db"));
        QCOMPARE(ui::defaultSuffixOf("*.html"), QString("html"));
    }

    void openDialogOffersTheLastChoiceAndReturnsTheNewOne() {
        testing_support::TempDir dir;
        // One name as long as those export tools give, which a narrow name
        // column would cut.
        const char* longName = "b customers and orders exported at year end.dbf";
        for (const char* name : {"A.DBF", longName, "c.db", "notes.txt"}) testing_support::writeFile(dir / name, "x");
        page::TFileDialog dialog = page::makeOpenDialog();
        dialog.FileName = (dir / "A.DBF").string();
        dialog.FilterIndex = 2;

        QStringList listed;
        QString preselectedFilter;
        QString nameBox;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QFileDialog*>(modal);
            QVERIFY(box);
            QCOMPARE(box->objectName(), QString("OpenDialog1"));
            auto* types = box->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(types);
            preselectedFilter = types->currentText();
            nameBox = box->findChild<QLineEdit*>("fileNameEdit")->text();
            auto* view = box->findChild<QListView*>("listView");
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
            for (int row = 0; row < 2; ++row) listed.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
            // Every column of the detail view shows its texts whole, side by side.
            auto* details = box->findChild<QTreeView*>("treeView");
            QVERIFY(details && details->isVisible());
            QTRY_COMPARE(details->model()->rowCount(details->rootIndex()), 2);
            int columnsWidth = 0;
            for (int column = 0; column < details->header()->count(); ++column) {
                for (int row = 0; row < 2; ++row) {
                    const QString text = details->model()->index(row, column, details->rootIndex()).data().toString();
                    QVERIFY2(details->header()->sectionSize(column) > details->fontMetrics().horizontalAdvance(text),
                             qPrintable(text));
                }
                columnsWidth += details->header()->sectionSize(column);
            }
            QVERIFY(columnsWidth <= details->viewport()->width());
            box->selectNameFilter(box->nameFilters().at(0));
            // Typed, as a user would, once the new filter's listing is in:
            // selecting in code leaves the name box alone whenever it has the
            // focus, and the dialog then hands back the name shown there.
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
            view->clearSelection();
            box->findChild<QLineEdit*>("fileNameEdit")->setText("c.db");
            static_cast<QDialog*>(box)->accept();
        });
        ui::QtFileDialogPresenter presenter(nullptr);
        dialog.setPresenter(&presenter);

        QVERIFY(dialog.Execute());
        QCOMPARE(preselectedFilter, QString("*.DBF"));
        QCOMPARE(nameBox, QString("A.DBF"));
        listed.sort();
        QCOMPARE(listed, (QStringList{"A.DBF", longName}));
        QCOMPARE(QString::fromStdString(dialog.FileName), QString::fromStdString((dir / "c.db").string()));
        QCOMPARE(dialog.FilterIndex, 1);
    }

    void cancellingKeepsTheStoredChoiceAndTheCursorIsNormalMeanwhile() {
        page::TFileDialog dialog = page::makeSaveDialog();
        dialog.FileName = "/tmp/earlier.html";
        dialog.FilterIndex = 3;
        bool busyWhileAsking = true;
        ModalWatcher watcher([&](QWidget* modal) {
            busyWhileAsking = QGuiApplication::overrideCursor() != nullptr;
            qobject_cast<QDialog*>(modal)->reject();
        });
        ui::QtFileDialogPresenter presenter(nullptr);
        dialog.setPresenter(&presenter);
        {
            ui::BusyCursor busy;
            QVERIFY(!dialog.Execute());
            QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        }
        QVERIFY(!busyWhileAsking);
        QCOMPARE(dialog.FileName, std::string("/tmp/earlier.html"));
        QCOMPARE(dialog.FilterIndex, 3);
    }

    void typedNameWithoutExtensionGetsTheDefault() {
        testing_support::TempDir dir;
        page::TFileDialog dialog = page::makeSaveDialog();
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QFileDialog*>(modal);
            box->setDirectory(dir.path().c_str());
            box->findChild<QLineEdit*>("fileNameEdit")->setText("страница");
            static_cast<QDialog*>(box)->accept();
        });
        ui::QtFileDialogPresenter presenter(nullptr);
        dialog.setPresenter(&presenter);
        QVERIFY(dialog.Execute());
        QCOMPARE(QString::fromStdString(dialog.FileName), QString::fromStdString((dir / "страница.html").string()));
    }

    void savingOverAnExistingFileAsksFirst() {
        testing_support::TempDir dir;
        const std::string existing = (dir / "table.dbf").string();
        testing_support::writeFile(existing, "the published table");
        page::TFileDialog dialog = page::makeSaveDialog();

        QStringList questions;
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* question = qobject_cast<QMessageBox*>(modal)) {
                questions.append(question->text());
                question->button(QMessageBox::No)->click();
                return;
            }
            auto* box = qobject_cast<QFileDialog*>(modal);
            QVERIFY(box);
            QCOMPARE(box->acceptMode(), QFileDialog::AcceptSave);
            if (!questions.isEmpty()) {
                box->reject();
                return;
            }
            // Typed, as in the open dialog above: a selection made in code
            // can leave the name box empty, and the dialog then accepts the
            // folder instead of asking about the file.
            box->setDirectory(dir.path().c_str());
            box->findChild<QLineEdit*>("fileNameEdit")->setText("table.dbf");
            // Accepting from a timer lets this watcher see the question.
            QTimer::singleShot(0, box, [box] { static_cast<QDialog*>(box)->accept(); });
        });
        ui::QtFileDialogPresenter presenter(nullptr);
        dialog.setPresenter(&presenter);

        QVERIFY(!dialog.Execute());
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions.front().contains("table.dbf"));
        QCOMPARE(testing_support::readFile(existing), std::string("the published table"));
    }
};

VELTRANO_UI_TEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
