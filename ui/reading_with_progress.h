// A generation run's reading of its table (opening it and walking it into
// the page) on a thread of its own, so that the program's windows go on
// drawing and taking input meanwhile. A reading that has gone on for about
// half a second gets a progress window, owned by the main window and placed
// below it: the records read, the per cent where the table tells its count,
// and Cancel. A shorter one shows nothing at all.
#pragma once

#include <QObject>
#include <QProgressDialog>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "page/page_generator.h"
#include "ui/busy_cursor.h"

namespace ui {

class ReadingWithProgress : public QObject {
    Q_OBJECT

public:
    explicit ReadingWithProgress(QWidget& owner);
    ~ReadingWithProgress() override;

    // Runs `reading` and returns once it has ended, rethrowing what ended it:
    // vel::EAbort when it was cancelled. One reading at a time.
    void run(const page::TableReading& reading);
    bool running() const { return running_; }
    // Asks the reading going on, if any, to end; it ends at its next report.
    void cancel();

    // The progress window while it is up, or null.
    QProgressDialog* progressWindow() const { return window_.get(); }

    // How long a reading goes on before its progress window comes up.
    static constexpr int kQuietMs = 500;

private:
    void showProgressWindow();
    void refreshProgressWindow();
    void closeProgressWindow();

    QWidget& owner_;
    bool running_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> done_{0};
    // The records the table holds, or kUnknownCount.
    std::atomic<std::uint64_t> expected_{0};
    std::unique_ptr<QProgressDialog> window_;
    // The user may act while the window is up: the normal cursor is back.
    std::optional<NotBusyWhileAsking> normalCursor_;
};

}  // namespace ui
