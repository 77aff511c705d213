// The application object. Every event passes through notify(), so this is
// the one place where a failure that leaves any handler is caught and
// reported; the handlers themselves catch nothing.
#pragma once

#include <QApplication>

namespace ui {

class VeltranoApplication : public QApplication {
public:
    VeltranoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
