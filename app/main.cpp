// Veltrano: publishes a database table as a web page. The program reads no
// command line and no settings.
#include "app/startup.h"
#include "page/temporary_cleanup.h"
#include "ui/veltrano_application.h"

int main(int argc, char** argv) {
    page::removeTemporariesOnSignals();
    ui::VeltranoApplication application(argc, argv);
    return app::run(application);
}
