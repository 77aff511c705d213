#include "app/startup.h"

#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <memory>

#include "common/exception.h"
#include "ui/failure_report.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui/veltrano_application.h"

namespace app {

namespace {

// The windows live until the loop has ended. Members go in reverse order:
// the information window first, then the main window with its table.
struct Windows {
    std::unique_ptr<ui::TForm1> form1;
    std::unique_ptr<ui::TForm2> form2;
};

void reportStartUpFailure(const char* className, const std::string& message) {
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The place the failure left from is the start-up itself.
    const void* address = reinterpret_cast<const void*>(&reportStartUpFailure);
    ui::showApplicationError(ui::applicationErrorText(className, module, address, message));
}

}  // namespace

int run(ui::VeltranoApplication& application, const std::function<void()>& createWindows) {
    try {
        createWindows();
    } catch (const vel::Exception& failure) {
        reportStartUpFailure(failure.className(), failure.what());
        return kExitStartUpFailure;
    } catch (const std::exception& failure) {
        reportStartUpFailure("Exception", failure.what());
        return kExitStartUpFailure;
    }
    return application.exec();
}

int run(ui::VeltranoApplication& application, const std::optional<std::string>& table) {
    Windows windows;
    return run(application, [&windows, &table] {
        windows.form1 = std::make_unique<ui::TForm1>();
        windows.form2 = std::make_unique<ui::TForm2>();
        // The loop shows the main window as its first event, so whatever
        // closes it is handled by the running loop, which then ends.
        ui::TForm1* form1 = windows.form1.get();
        QMetaObject::invokeMethod(form1, &QWidget::show, Qt::QueuedConnection);
        if (!table) return;
        // The page names the table by its full path, as the open dialog gives it.
        const std::string path = std::filesystem::absolute(*table).lexically_normal().string();
        QMetaObject::invokeMethod(
            form1, [form1, path] { ui::runHandler([form1, &path] { form1->publishChosenTable(path); }); },
            Qt::QueuedConnection);
    });
}

}  // namespace app
