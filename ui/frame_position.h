// Puts a top-level window's frame, not its client area, at a screen
// position.
//
// Qt on X11 places a window that is not yet shown by its client area and
// tells the window manager to keep that place (static gravity): the frame
// ends up above and left of the position. The frame's size is only known
// once the window manager has framed the shown window, so the window is
// moved then, once, by the frame's left and top widths.
#pragma once

#include <QPoint>

class QWidget;

namespace ui {

// Call when `window` is shown for the first time. Watches for the frame for
// a short while; without a window manager there is none and nothing moves.
void placeFrameOnceFramed(QWidget& window, QPoint corner);

}  // namespace ui
