// window_publish [--times] TABLE PAGE: one generate run of the main window,
// as a user clicks it, with the two file dialogs answered at once (TABLE,
// then PAGE). run.sh times it beside veltrano-publish: the window's run must
// take no longer than the command-line tool plus the user's time in the
// dialogs. With --times it says on stderr how long the window took to come
// up (from main to shown) and how long the run took (from the click to the
// saved page), in wall time and in user and system time of all its threads,
// so that the run can be compared apart from Qt's start-up.
// Exit 1, with the failure on stderr, when the run fails.
#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <sys/resource.h>

#include <cstring>
#include <ctime>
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

// Wall, user and system time (of every thread) since made.
class Stopwatch {
public:
    Stopwatch() : wall_(wallNow()), usage_(usageNow()) {}

    void report(const char* what) const {
        const rusage usage = usageNow();
        std::fprintf(stderr, "%s: %.4f s wall, %.4f s user, %.4f s sys\n", what, wallNow() - wall_,
                     seconds(usage.ru_utime) - seconds(usage_.ru_utime),
                     seconds(usage.ru_stime) - seconds(usage_.ru_stime));
    }

private:
    static double seconds(const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    }
    static double wallNow() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    static rusage usageNow() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage;
    }

    double wall_;
    rusage usage_;
};

}  // namespace

int main(int argc, char** argv) {
    const Stopwatch sinceMain;
    const bool times = argc == 4 && std::strcmp(argv[1], "--times") == 0;
    if (argc != 3 && !times) {
        std::fprintf(stderr, "usage: window_publish [--times] TABLE PAGE\n");
        return 64;
    }
    const char* table = argv[argc - 2];
    const char* page = argv[argc - 1];
    QApplication application(argc, argv);
    ui::TForm1 form;
    AnsweringDialogs dialogs(table, page);
    form.setDialogPresenter(dialogs);
    form.show();
    if (times) sinceMain.report("start-up");
    const Stopwatch sinceClick;
    try {
        form.Button1Click();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (times) sinceClick.report("run");
    if (!dialogs.answeredSave) {
        std::fprintf(stderr, "the save dialog never came\n");
        return 1;
    }
    return 0;
}
