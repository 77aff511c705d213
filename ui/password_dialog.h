// The small dialog that asks for the password of an encrypted table: the
// table's name, a field that shows dots for what is typed, OK and Cancel.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "common/secret.h"

class QLabel;
class QLineEdit;

namespace ui {

class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    // `wrongBefore`: the password tried last did not open the table.
    PasswordDialog(QWidget* parent, const std::string& tablePath, bool wrongBefore);

    QLabel* prompt() const { return prompt_; }
    QLineEdit* field() const { return field_; }
    // What was typed, taken out of the field, which is left empty; null when
    // nothing was.
    std::shared_ptr<const vel::Secret> takePassword();

private:
    QLabel* prompt_;
    QLineEdit* field_;
};

// Shows the dialog; the password typed, or null when the user cancels or
// types none.
std::shared_ptr<const vel::Secret> askForPassword(QWidget* parent, const std::string& tablePath, bool wrongBefore);

}  // namespace ui
