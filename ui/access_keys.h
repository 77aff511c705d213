// Access keys of a menu bar's items, given the way the original menus did
// it: an item whose caption has no "&" marker gets one before the first
// character that is a digit or a Latin letter no other item has taken.
// Cyrillic letters, blanks and punctuation are never chosen, so a caption
// made only of them stays without an access key.
#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// The captions with markers added, in the same order.
QStringList withAccessKeys(const QStringList& captions);

}  // namespace ui
