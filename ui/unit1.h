// Unit1: the main window. Two buttons, one above the other: the first
// publishes a table as a page, the second opens the last saved page; a menu
// bar of three commands that run as soon as they are chosen; and the table
// component and the two file dialogs that a generation run uses.
//
// The window's client area always fits the two buttons exactly: its size is
// fixed, so neither dragging a border nor maximizing changes it.
#pragma once

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include "engine/ttable.h"
#include "page/file_dialog.h"
#include "page/page_generator.h"
#include "page/regional_settings.h"
#include "ui/launcher.h"
#include "ui/layout_scale.h"
#include "ui/qt_file_dialog.h"
#include "ui/reading_with_progress.h"

namespace ui {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QPushButton* Button1;
    engine::TTable Table1{"Table1"};
    page::TFileDialog OpenDialog1 = page::makeOpenDialog();
    page::TFileDialog SaveDialog1 = page::makeSaveDialog();
    QPushButton* Button2;
    QMenuBar* MainMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;

    // The area the buttons fill, below the menu bar.
    QWidget* clientArea() const { return clientArea_; }

    // Replace the desktop's dialogs and launcher (the widget tests script
    // them); the window keeps using what it is given until replaced again.
    void setDialogPresenter(page::FileDialogPresenter& presenter);
    void setLauncher(Launcher& launcher);
    // Asks which table of a database file of several tables to publish.
    void setTableChooser(page::TableChooser chooser) { tableChooser_ = std::move(chooser); }
    // Asks for the password of an encrypted table (the password dialog by
    // default).
    void setPasswordAsker(page::PasswordAsker asker) { passwordAsker_ = std::move(asker); }

    // A generation run with `fileName` as the chosen table: the open dialog
    // is not shown this once, its FileName becomes `fileName`, and the save
    // dialog follows as usual.
    void publishChosenTable(const std::string& fileName);

    // The reading of the run going on: while it lasts the window keeps
    // drawing, and Esc or closing the window cancels it.
    ReadingWithProgress& reading() { return reading_; }

public slots:
    void Button1Click();
    void Button2Click();
    void N1Click();
    void N2Click();
    void N3Click();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The constructor's steps, in the order it takes them.
    LayoutScale scaleFontToScreen();
    void makeClientArea();
    void makeButtons(const LayoutScale& scale);
    void makeMainMenu(const LayoutScale& scale);
    void connectControls();
    void fitAroundControls();

    QWidget* clientArea_;
    QtFileDialogPresenter desktopDialogs_{this};
    page::FileDialogPresenter* dialogPresenter_ = &desktopDialogs_;
    DesktopLauncher desktopLauncher_;
    Launcher* launcher_ = &desktopLauncher_;
    page::RegionalSettings regionalSettings_;
    page::TableChooser tableChooser_;
    page::PasswordAsker passwordAsker_;
    ReadingWithProgress reading_{*this};
};

// The main window, set while it exists.
extern TForm1* Form1;

}  // namespace ui
