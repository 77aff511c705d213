#include "ui/reading_with_progress.h"

#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "common/exception.h"
#include "ui/app_identity.h"
#include "ui/frame_position.h"

namespace ui {

namespace {

constexpr std::uint64_t kUnknownCount = ~std::uint64_t{0};
// The bar counts in tenths of a per cent, so that it moves smoothly on
// large tables; it shows whole per cents.
constexpr int kBarSteps = 1000;
constexpr int kRefreshMs = 100;

QString recordsText(std::uint64_t records) {
    return QLocale(QLocale::Russian, QLocale::Russia).toString(static_cast<qulonglong>(records));
}

}  // namespace

ReadingWithProgress::ReadingWithProgress(QWidget& owner) : owner_(owner) {}

ReadingWithProgress::~ReadingWithProgress() = default;

void ReadingWithProgress::run(const page::TableReading& reading) {
    running_ = true;
    cancelled_ = false;
    done_ = 0;
    expected_ = kUnknownCount;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    QEventLoop loop;
    const page::ReadingProgressFn progress = [this](std::uint64_t done, std::optional<std::uint64_t> expected) {
        done_.store(done, std::memory_order_relaxed);
        expected_.store(expected.value_or(kUnknownCount), std::memory_order_relaxed);
        if (cancelled_.load(std::memory_order_relaxed)) throw vel::EAbort();
    };
    const auto read = [&] {
        try {
            reading(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };

    QTimer quiet;
    quiet.setSingleShot(true);
    // Never early: a reading shorter than the quiet time shows nothing.
    quiet.setTimerType(Qt::PreciseTimer);
    connect(&quiet, &QTimer::timeout, this, &ReadingWithProgress::showProgressWindow);
    QTimer refresh;
    connect(&refresh, &QTimer::timeout, this, &ReadingWithProgress::refreshProgressWindow);
    std::optional<std::thread> worker;
    try {
        worker.emplace(read);
    } catch (const std::system_error&) {
        // No thread to be had: the reading runs here, as it did before
        // there was a progress window.
        read();
    }
    if (worker) {
        quiet.start(kQuietMs);
        refresh.start(kRefreshMs);
        loop.exec();
        // The loop also ends when the program is asked to end.
        if (!finished) cancel();
        worker->join();
    }
    closeProgressWindow();
    running_ = false;
    if (failure) std::rethrow_exception(failure);
}

void ReadingWithProgress::cancel() {
    if (!running_) return;
    cancelled_ = true;
    closeProgressWindow();
}

void ReadingWithProgress::closeProgressWindow() {
    // A cancel may come from the window's own signal: it goes once that
    // has returned.
    if (window_) {
        window_->hide();
        window_.release()->deleteLater();
    }
    normalCursor_.reset();
}

void ReadingWithProgress::showProgressWindow() {
    if (cancelled_) return;
    window_ = std::make_unique<QProgressDialog>(&owner_);
    window_->setObjectName(QStringLiteral("ProgressWindow"));
    window_->setWindowTitle(QString::fromUtf8(kApplicationTitle));
    window_->setCancelButtonText(QStringLiteral("Отмена"));
    // The window is only taken down by the reading's end or by a cancel.
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    connect(window_.get(), &QProgressDialog::canceled, this, &ReadingWithProgress::cancel);
    // Esc reaching the window as a key rather than as its shortcut (the
    // window not yet active) rejects it as a dialog: that cancels too.
    connect(window_.get(), &QDialog::rejected, this, &ReadingWithProgress::cancel);
    refreshProgressWindow();
    // Below the main window, which stays in sight.
    window_->adjustSize();
    placeFrameWhenShown(*window_, owner_.frameGeometry().bottomLeft() + QPoint(0, 1));
    window_->show();
    normalCursor_.emplace();
}

void ReadingWithProgress::refreshProgressWindow() {
    if (!window_) return;
    const std::uint64_t done = done_.load(std::memory_order_relaxed);
    const std::uint64_t expected = expected_.load(std::memory_order_relaxed);
    if (expected == kUnknownCount || expected == 0) {
        window_->setLabelText(QStringLiteral("Прочитано записей: %1").arg(recordsText(done)));
        // A bar that only shows that work goes on.
        window_->setRange(0, 0);
        return;
    }
    window_->setLabelText(QStringLiteral("Прочитано записей: %1 из %2").arg(recordsText(done), recordsText(expected)));
    window_->setRange(0, kBarSteps);
    const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(expected));
    window_->setValue(static_cast<int>(share * kBarSteps));
}

}  // namespace ui
