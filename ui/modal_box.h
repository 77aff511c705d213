// Running a modal box so that, once it is closed, the window that was
// active before is active again with its focus where it was. Without an
// owner the box would leave that to the window system, which may not give
// the activation back at all.
#pragma once

class QDialog;

namespace ui {

int execKeepingActiveWindow(QDialog& box);

}  // namespace ui
