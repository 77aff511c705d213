// Puts a top-level window's frame, not its client area, at a screen
// position, as far inside the screen as it fits.
//
// Qt on X11 places a window that is not yet shown by its client area and
// tells the window manager to keep that place (static gravity): the frame
// ends up above and left of the position. The frame's size is only known
// once the window manager has framed the shown window, so the window is
// moved then, once, by the frame's left and top widths.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// `corner` moved just as far as a frame of `size` there needs to lie inside
// `screen`; a frame larger than the screen keeps to its left or top edge.
QPoint cornerInside(QPoint corner, QSize size, const QRect& screen);

// Moves `window` there when it is first shown, watching for its frame for a
// short while; without a window manager there is none, and the window itself
// is kept inside the screen. Call before it is shown.
void placeFrameWhenShown(QWidget& window, QPoint corner);

}  // namespace ui
