// The program icon of every window: 16 x 16 and 32 x 32, 16 colours with
// transparency. The pictures are the executable's resources; a program
// built without them (the widget tests) gets an empty icon.
#pragma once

#include <QIcon>

namespace ui {

QIcon programIcon();

}  // namespace ui
