// The main window: its stored layout and fit, the menu and its access key,
// and what the buttons and menu items do, with scripted dialogs and a
// recording launcher in place of the desktop's.
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>

#include "support/locked_access_database.h"
#include "support/memory_table.h"
#include "support/page_over_table.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "ui/access_keys.h"
#include "ui/app_identity.h"
#include "ui/layout_scale.h"
#include "ui/password_dialog.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui_test_support.h"

using namespace ui_testing;

namespace {

std::shared_ptr<testing_support::MemoryTable> twoRecordTable() {
    auto table = std::make_shared<testing_support::MemoryTable>();
    table->fields = {{"NAME", engine::ftString}};
    table->records.push_back({table->text("Чай")});
    table->records.push_back({table->text("Кофе")});
    return table;
}

page::DialogChoice choice(const std::string& fileName, int filterIndex = 1) { return {fileName, filterIndex}; }

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ui::TForm1> form;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;

    void clickMenuItem(QAction* item) {
        QTest::mouseClick(form->MainMenu1, Qt::LeftButton, {}, form->MainMenu1->actionGeometry(item).center());
    }

private slots:
    void init() {
        dialogs = ScriptedDialogs();
        launcher = RecordingLauncher();
        form = std::make_unique<ui::TForm1>();
        form->setDialogPresenter(dialogs);
        form->setLauncher(launcher);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    void windowHasItsStoredLayoutAndFitsTheButtons() {
        QCOMPARE(ui::Form1, form.get());
        QCOMPARE(form->windowTitle(), QString("Veltrano 1.0"));
        QCOMPARE(form->pos(), QPoint(192, 114));
        QCOMPARE(form->font().pixelSize(), 11);

        QCOMPARE(form->Button1->text(), QString("Генерировать веб-страницу"));
        QCOMPARE(form->Button2->text(), QString("Просмотреть веб-страницу"));
        QCOMPARE(form->Button1->geometry(), QRect(0, 0, 305, 25));
        QCOMPARE(form->Button2->geometry(), QRect(0, 24, 305, 25));
        QVERIFY(!form->Button1->isDefault() && !form->Button1->autoDefault());
        QVERIFY(!form->Button2->isDefault() && !form->Button2->autoDefault());
        QCOMPARE(form->Button1->nextInFocusChain(), form->Button2);

        // The client area below the menu bar is exactly the buttons' span.
        QCOMPARE(form->clientArea()->size(), QSize(305, 49));
        QCOMPARE(form->clientArea()->mapTo(form.get(), QPoint(0, 0)), QPoint(0, form->MainMenu1->height()));
        QCOMPARE(form->size(), QSize(305, form->MainMenu1->height() + 49));
        QVERIFY(form->MainMenu1->height() > 0);
    }

    void resizingLeavesTheFittedSize() {
        const QSize fitted = form->size();
        form->resize(800, 600);
        QCOMPARE(form->size(), fitted);
        form->resize(100, 20);
        QCOMPARE(form->size(), fitted);
        QCOMPARE(form->minimumSize(), fitted);
        QCOMPARE(form->maximumSize(), fitted);
    }

    void menuBarHoldsThreeImmediateCommands() {
        QCOMPARE(form->MainMenu1->actions(), (QList<QAction*>{form->N1, form->N2, form->N3}));
        QCOMPARE(form->N1->text(), QString("Справка"));
        QCOMPARE(form->N2->text(), QString("Сайт разработчика"));
        QCOMPARE(form->N3->text(), QString("&E-mail разработчика"));
        for (QAction* item : form->MainMenu1->actions()) {
            QVERIFY(item->menu() == nullptr);
            QVERIFY(item->shortcut().isEmpty());
        }
        // The whole bar fits the window's width: no item hides behind an
        // extension button.
        for (QAction* item : form->MainMenu1->actions())
            QVERIFY2(form->MainMenu1->actionGeometry(item).right() < form->width(), qPrintable(item->text()));
    }

    void menuItemsRunTheirHandlersAtOnce() {
        clickMenuItem(form->N2);
        clickMenuItem(form->N3);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Address, ui::kDeveloperSite},
                                                         {Launch::Address, ui::kDeveloperMail}}));
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    void altEChoosesTheMailCommand() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_E, Qt::AltModifier);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Address, ui::kDeveloperMail}}));
    }

    void keyboardReachesButtonsAndMenuBar() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Enter on a focused button clicks it, as Space does.
        form->Button2->setFocus();
        QTest::keyClick(form->Button2, Qt::Key_Return);
        QTest::keyClick(form->Button2, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Document, ""}, {Launch::Document, ""}}));

        // F10 marks the menu bar's first command; the arrow moves to the
        // next and Enter chooses it.
        launcher.launches.clear();
        QTest::keyClick(form->Button2, Qt::Key_F10);
        QCOMPARE(form->MainMenu1->activeAction(), form->N1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Address, ui::kDeveloperSite}}));
    }

    void tableGivenAtStartIsPublishedWithoutTheOpenDialog() {
        testing_support::TempDir dir;
        testing_support::useMemoryTable(form->Table1, twoRecordTable());
        const std::string page = (dir / "given.html").string();
        dialogs.answers = {choice(page)};
        form->publishChosenTable("/data/given.dbf");
        QCOMPARE(dialogs.shown, (std::vector<page::TFileDialog::Mode>{page::TFileDialog::Mode::Save}));
        QCOMPARE(form->OpenDialog1.FileName, std::string("/data/given.dbf"));
        QCOMPARE(form->Table1.TableName(), std::string("/data/given.dbf"));
        QVERIFY(testing_support::readFile(page).find("/data/given.dbf") != std::string::npos);

        // The next run asks again, offering the given table.
        dialogs.answers = {std::nullopt, std::nullopt};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), std::size_t{3});
        QCOMPARE(dialogs.shown[1], page::TFileDialog::Mode::Open);
    }

    void pageWaitsForTheSaveDialogInTheUsersCacheFolder() {
        testing_support::TempDir dir;
        const QByteArray earlier = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(QString::fromStdString((dir / "cache").string())));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", earlier); });
        testing_support::useMemoryTable(form->Table1, twoRecordTable());
        const std::string page = (dir / "p.html").string();
        dialogs.answers = {choice(page)};
        form->publishChosenTable("/data/given.dbf");
        const std::filesystem::path cache = dir / "cache" / "veltrano";
        QCOMPARE(std::filesystem::status(cache).permissions(), std::filesystem::perms::owner_all);
        QVERIFY(std::filesystem::is_empty(cache));
        QVERIFY(testing_support::readFile(page).find("/data/given.dbf") != std::string::npos);
    }

    void helpShowsTheOneInformationWindow() {
        ui::TForm2 information;
        QVERIFY(!information.isVisible());
        clickMenuItem(form->N1);
        QVERIFY(information.isVisible());
        information.RadioGroup1->item(3)->click();
        clickMenuItem(form->N1);
        QVERIFY(information.isVisible());
        QCOMPARE(information.RadioGroup1->ItemIndex(), 3);
        QCOMPARE(QApplication::topLevelWidgets().count(&information), 1);
    }

    void accessKeys_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the menu: only the Latin E") << QStringList{"Справка", "Сайт разработчика", "E-mail разработчика"}
                                                  << QStringList{"Справка", "Сайт разработчика", "&E-mail разработчика"};
        QTest::newRow("a taken letter goes to the next one")
            << QStringList{"Edit", "Export"} << QStringList{"&Edit", "E&xport"};
        QTest::newRow("lower case counts as its capital")
            << QStringList{"edit", "Exit"} << QStringList{"&edit", "E&xit"};
        QTest::newRow("digits qualify, blanks and punctuation do not")
            << QStringList{" - 2 pages"} << QStringList{" - &2 pages"};
        QTest::newRow("an own marker is kept and its key taken")
            << QStringList{"Open", "Pr&int", "Image"} << QStringList{"&Open", "Pr&int", "I&mage"};
        QTest::newRow("a doubled ampersand is no marker") << QStringList{"&&x"} << QStringList{"&&&x"};
        QTest::newRow("the dotless i is no Latin letter") << QStringList{"ıx"} << QStringList{"ı&x"};
        QTest::newRow("no usable character, no key") << QStringList{"Ёлка", "A", "a"} << QStringList{"Ёлка", "&A", "a"};
    }
    void accessKeys() {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expected);
        QCOMPARE(ui::withAccessKeys(captions), expected);
    }

    void layoutScale_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<int>("font11");
        QTest::addColumn<QRect>("button2");
        QTest::newRow("design density: nothing moves, whatever the font measures")
            << 96 << 15 << 11 << QRect(0, 24, 305, 25);
        QTest::newRow("144 dpi, text 20 high") << 144 << 20 << 17 << QRect(0, 37, 469, 38);
        QTest::newRow("120 dpi, text 16 high") << 120 << 16 << 14 << QRect(0, 30, 375, 31);
        QTest::newRow("72 dpi, text 10 high") << 72 << 10 << 8 << QRect(0, 18, 235, 19);
    }
    void layoutScale() {
        QFETCH(int, dpi);
        QFETCH(int, textHeight);
        QFETCH(int, font11);
        QFETCH(QRect, button2);
        const ui::LayoutScale scale(dpi, textHeight);
        QCOMPARE(scale.fontPixels(11), font11);
        QCOMPARE(scale.rect(0, 24, 305, 25), button2);
    }

    void generationRunPublishesTheChosenTable() {
        testing_support::TempDir dir;
        testing_support::useMemoryTable(form->Table1, twoRecordTable());
        const std::string page = (dir / "Страница с пробелом.html").string();
        dialogs.answers = {choice("/data/goods.dbf", 2), choice(page, 3)};

        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(dialogs.shown, (std::vector{page::TFileDialog::Mode::Open, page::TFileDialog::Mode::Save}));
        const std::string written = testing_support::readFile(page);
        QVERIFY(written.starts_with("<!DOCTYPE HTML PUBLIC"));
        QVERIFY(written.find("/data/goods.dbf</Center>") != std::string::npos);
        QVERIFY(written.find("<td>\xD7\xE0\xE9</td>") != std::string::npos);  // "Чай" in windows-1251
        QVERIFY(form->Table1.Active());
        QCOMPARE(form->Table1.TableName(), std::string("/data/goods.dbf"));
        QCOMPARE(form->OpenDialog1.FilterIndex, 2);
        QCOMPARE(form->SaveDialog1.FileName, page);
        QCOMPARE(form->SaveDialog1.FilterIndex, 3);
        // Busy for the whole run (the desktop's dialogs lift it while they
        // are up), normal again after it.
        QCOMPARE(dialogs.busyWhenShown, (std::vector{true, true}));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // The view button hands over exactly the saved name, once per click.
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Document, page}, {Launch::Document, page}}));
    }

    void cancelledDialogsKeepWhatWasConfirmed() {
        testing_support::TempDir dir;
        testing_support::useMemoryTable(form->Table1, twoRecordTable());
        const std::string first = (dir / "first.html").string();
        dialogs.answers = {choice("/data/goods.dbf"), choice(first)};
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        // Open dialog cancelled: the earlier table is published again;
        // save dialog cancelled: nothing is written and the name stays.
        std::filesystem::remove(first);
        dialogs.answers = {std::nullopt, std::nullopt};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), std::size_t{4});
        QVERIFY(!std::filesystem::exists(first));
        QVERIFY(form->Table1.Active());
        QCOMPARE(form->Table1.TableName(), std::string("/data/goods.dbf"));
        QCOMPARE(form->OpenDialog1.FileName, std::string("/data/goods.dbf"));
        QCOMPARE(form->SaveDialog1.FileName, first);

        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Document, first}}));
    }

    void databaseOfSeveralTablesAsksWhichOneToPublish() {
        QSKIP_WITHOUT_REAL_TABLES();
        testing_support::TempDir dir;
        const std::string database = (testing_support::realTablesDir() / "mdb" / "nwind.mdb").string();
        const std::string page = (dir / "shippers.html").string();
        std::vector<std::string> offered;
        form->setTableChooser([&](const std::vector<std::string>& names) -> std::optional<std::string> {
            offered = names;
            return "Shippers";
        });
        dialogs.answers = {choice(database, 4), choice(page)};
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QVERIFY(std::find(offered.begin(), offered.end(), "Shippers") != offered.end());
        QVERIFY(std::find(offered.begin(), offered.end(), "Customers") != offered.end());
        const std::string written = testing_support::readFile(page);
        QVERIFY(written.find("nwind.mdb") != std::string::npos);
        QVERIFY(written.find("<th>ShipperID</th>") != std::string::npos);

        // Cancelling the choice ends the run without a message or a save.
        ModalWatcher watcher;
        form->setTableChooser([](const std::vector<std::string>&) { return std::optional<std::string>(); });
        dialogs.answers = {choice(database, 4)};
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(watcher.boxes.size(), std::size_t{0});
        QCOMPARE(dialogs.shown.size(), std::size_t{3});
    }

    // An encrypted table asks for its password in a dialog of its own, again
    // after a wrong one; Cancel leaves the engine's refusal as the message.
    // An encrypted Access database asks the same way, before its tables can
    // be listed.
    void encryptedTableAsksForItsPasswordInADialog() {
        QSKIP_WITHOUT_REAL_TABLES();
        testing_support::TempDir dir;
        const std::string database = (dir / "locked.accdb").string();
        testing_support::writeLockedDatabase(testing_support::realTablesDir() / "mdb" / "ASampleDatabase.accdb",
                                             database, testing_support::AccessLock::Rc4CryptoApi, "Sesame-7");
        const struct {
            std::string table, password, name, content, refusal;
        } cases[] = {
            {(testing_support::realTablesDir() / "paradoxdriver" / "encrypt" / "encrypted.db").lexically_normal().string(),
             "123", "encrypted.db", "Last one", "The table needs a password: it is password-protected (encrypted)."},
            {database, "Sesame-7", "locked.accdb", "GEO Rocket",
             "The Access database needs a password: it is encrypted (RC4 CryptoAPI encryption)."},
        };
        for (const auto& c : cases) {
            const std::string page = (dir / "encrypted.html").string();
            std::deque<QString> typed = {"wrong", QString::fromStdString(c.password)};
            std::vector<QString> prompts;
            std::vector<QString> boxes;
            ModalWatcher watcher([&](QWidget* modal) {
                if (auto* dialog = qobject_cast<ui::PasswordDialog*>(modal)) {
                    prompts.push_back(dialog->prompt()->text());
                    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Password);
                    QCOMPARE(dialog->windowTitle(), QString("Veltrano 1.0"));
                    if (typed.empty()) {
                        QTest::keyClicks(dialog->field(), "abandoned");
                        QTest::keyClick(dialog->field(), Qt::Key_Escape);
                        return;
                    }
                    QTest::keyClicks(dialog->field(), typed.front());
                    typed.pop_front();
                    QTest::keyClick(dialog->field(), Qt::Key_Return);
                } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes.push_back(box->text());
                    box->button(QMessageBox::Ok)->click();
                }
            });
            dialogs.answers = {choice(c.table), choice(page)};
            QTest::mouseClick(form->Button1, Qt::LeftButton);

            const QString name = QString::fromStdString(c.name);
            QCOMPARE(prompts, (std::vector<QString>{"Таблица «" + name + "» защищена паролем.\nВведите пароль:",
                                                    "Пароль не подходит к таблице «" + name + "».\nВведите пароль:"}));
            QCOMPARE(boxes, std::vector<QString>());
            QVERIFY2(testing_support::readFile(page).find(c.content) != std::string::npos, c.name.c_str());

            // The next run asks again, and Cancel shows what the window showed
            // before it could ask.
            prompts.clear();
            std::filesystem::remove(page);
            dialogs.answers = {choice(c.table), choice(page)};
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            QCOMPARE(prompts.size(), std::size_t{1});
            QCOMPARE(boxes, (std::vector<QString>{QString::fromStdString(c.refusal + "\nTable: " + c.table + ".")}));
            QVERIFY(!std::filesystem::exists(page));
            QVERIFY(!form->Table1.Active());
        }
    }

    void pageOverTheTableOrAFileOfItIsRefusedAndChangesNothing() {
        QSKIP_WITHOUT_REAL_TABLES();
        for (const testing_support::PageOverTableCase& c : testing_support::pageOverTableCases()) {
            testing_support::TempDir dir;
            testing_support::writeTablesWithCompanions(dir.path());
            const auto before = testing_support::folderBytes(dir.path());
            const std::string page = (dir / c.page).string();
            dialogs.answers = {choice((dir / c.table).string()), choice(page)};
            ModalWatcher watcher;
            QTest::mouseClick(form->Button1, Qt::LeftButton);

            QVERIFY2(watcher.boxes.size() == 1, c.name);
            QCOMPARE(watcher.boxes.front().text, QString::fromStdString("Cannot create file " + page + "."));
            QCOMPARE(testing_support::filesChangedSince(before, dir.path()), std::vector<std::string>());
            QVERIFY(form->Table1.Active());
        }
    }

    void aValueOfMegabytesIsQuotedShortInTheMessage() {
        testing_support::TempDir dir;
        const std::string table = (dir / "big.xml").string();
        testing_support::writeFile(table, "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                          "<FIELD attrname=\"QTY\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                                          "<ROWDATA><ROW QTY=\"&#10;" +
                                              std::string(2 << 20, 'x') + "\"/></ROWDATA></DATAPACKET>");
        dialogs.answers = {choice(table)};
        ModalWatcher watcher;
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        const QString expected = "The value \"\\n" + QString(59, u'x') +
                                 "...\" of field \"QTY\" is not a whole number.\nTable: " +
                                 QString::fromStdString(table) + ".";
        // The whole text, so its length: a few hundred characters, not megabytes.
        QCOMPARE(watcher.boxes.front().text, expected);
    }

    void firstRunCancelledReportsTheMissingTableNameAndCarriesOn() {
        ModalWatcher watcher;
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QCOMPARE(dialogs.shown, (std::vector{page::TFileDialog::Mode::Open}));
        QCOMPARE(watcher.boxes.size(), std::size_t{1});
        const SeenBox& box = watcher.boxes.front();
        QCOMPARE(box.text, QString("Table1: Missing TableName property."));
        QCOMPARE(box.title, QString("Veltrano 1.0"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(!form->Table1.Active());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // Nothing was confirmed: viewing hands over the empty name.
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(launcher.launches, (std::vector<Launch>{{Launch::Document, ""}}));
    }
};

VELTRANO_UI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
