// window_publish TABLE PAGE: one generate run of the main window, as a user
// clicks it, with the two file dialogs answered at once (TABLE, then PAGE).
// run.sh times it beside veltrano-publish: the window's run must take no
// longer than the command-line tool plus the user's time in the dialogs.
// Exit 1, with the failure on stderr, when the run fails.
#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <optional>
#include <string>

#include "page/file_dialog.h"
#include "ui/unit1.h"

namespace {

// Answers the open dialog with the table and the save dialog with the page.
class AnsweringDialogs : public page::FileDialogPresenter {
public:
    AnsweringDialogs(std::string table, std::string page) : table_(std::move(table)), page_(std::move(page)) {}

    std::optional<page::DialogChoice> present(const page::TFileDialog& dialog) override {
        if (dialog.mode() == page::TFileDialog::Mode::Open) return page::DialogChoice{table_, 1};
        answeredSave = true;
        return page::DialogChoice{page_, 1};
    }

    bool answeredSave = false;

private:
    std::string table_;
    std::string page_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_publish TABLE PAGE\n");
        return 64;
    }
    QApplication application(argc, argv);
    ui::TForm1 form;
    AnsweringDialogs dialogs(argv[1], argv[2]);
    form.setDialogPresenter(dialogs);
    form.show();
    try {
        form.Button1Click();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!dialogs.answeredSave) {
        std::fprintf(stderr, "the save dialog never came\n");
        return 1;
    }
    return 0;
}
