// Shared helpers of the widget tests: the test entry point (with the
// program's own application object, so failures are reported the program's
// way), scripted dialogs, a launcher that records, and a watcher that
// answers modal boxes, since a modal loop would otherwise wait forever.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "page/file_dialog.h"
#include "support/real_table_files.h"
#include "ui/launcher.h"
#include "ui/veltrano_application.h"

namespace ui_testing {

// Answers each dialog with the next scripted choice; nullopt cancels.
class ScriptedDialogs : public page::FileDialogPresenter {
public:
    std::deque<std::optional<page::DialogChoice>> answers;
    std::vector<page::TFileDialog::Mode> shown;
    std::vector<bool> busyWhenShown;  // whether the busy cursor was up
    std::optional<page::DialogChoice> present(const page::TFileDialog& dialog) override {
        shown.push_back(dialog.mode());
        busyWhenShown.push_back(QGuiApplication::overrideCursor() != nullptr);
        if (answers.empty()) return std::nullopt;
        std::optional<page::DialogChoice> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct Launch {
    enum Kind { Document, Address } kind;
    std::string name;
    bool operator==(const Launch&) const = default;
};

class RecordingLauncher : public ui::Launcher {
public:
    std::vector<Launch> launches;
    void openDocument(const std::string& path) override { launches.push_back({Launch::Document, path}); }
    void openAddress(const std::string& url) override { launches.push_back({Launch::Address, url}); }
};

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool okIsDefault = false;
    bool okIsEscape = false;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
    // The sizes of the icon its frame shows.
    QList<QSize> windowIconSizes;
    // The text's lines as the box lays it out.
    int textLines = 0;
};

// While it lives, every modal widget that comes up is handed to `answer`
// (by default: a message box is recorded and its OK clicked).
class ModalWatcher {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalWatcher() : ModalWatcher(Answer()) {}
    explicit ModalWatcher(Answer answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }

    std::vector<SeenBox> boxes;

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == handling_) return;
        handling_ = modal;
        if (answer_) {
            answer_(modal);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            SeenBox seen;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton* button : box->buttons()) seen.buttons.append(button->text().remove(u'&'));
            seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
            seen.okIsEscape = box->escapeButton() == box->button(QMessageBox::Ok);
            seen.modality = box->windowModality();
            seen.parent = box->parentWidget();
            seen.windowIconSizes = box->windowIcon().availableSizes();
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                const QFontMetrics metrics = label->fontMetrics();
                const QRect room(0, 0, label->contentsRect().width(), 1 << 16);
                seen.textLines = metrics.boundingRect(room, Qt::TextWordWrap, label->text()).height() /
                                 metrics.lineSpacing();
            }
            boxes.push_back(seen);
            box->button(QMessageBox::Ok)->click();
        }
        handling_ = nullptr;
    }

    Answer answer_;
    QTimer timer_;
    QWidget* handling_ = nullptr;
};

}  // namespace ui_testing

// Opens a widget test that reads the real tables: skips it with the reason
// when they are absent, or fails it in CI.
#define QSKIP_WITHOUT_REAL_TABLES()                                               \
    do {                                                                          \
        if (const auto missing = testing_support::realTablesMissing()) {          \
            if (testing_support::everyTestMustRun()) QFAIL(missing->c_str());     \
            QSKIP(missing->c_str());                                              \
        }                                                                         \
    } while (false)

// Like QTEST_MAIN, with the program's application object.
#define VELTRANO_UI_TEST_MAIN(TestClass)                    \
    int main(int argc, char** argv) {                       \
        ui::VeltranoApplication application(argc, argv);    \
        QTEST_SET_MAIN_SOURCE_PATH                          \
        TestClass test;                                     \
        return QTest::qExec(&test, argc, argv);             \
    }
