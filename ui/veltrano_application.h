// The application object. Every event passes through notify(), so a
// failure that leaves an event handler is caught and reported here; the
// handlers themselves catch nothing. Handlers run by a signal are caught a
// step closer, where they are connected (connectHandler), so their failures
// never unwind through Qt.
#pragma once

#include <QApplication>

namespace ui {

class VeltranoApplication : public QApplication {
public:
    VeltranoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
