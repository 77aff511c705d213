#include "ui/password_dialog.h"

#include <QByteArray>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/app_identity.h"
#include "ui/busy_cursor.h"

namespace ui {

PasswordDialog::PasswordDialog(QWidget* parent, const std::string& tablePath, bool wrongBefore)
    : QDialog(parent), prompt_(new QLabel(this)), field_(new QLineEdit(this)) {
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    const QString name = QFileInfo(QString::fromStdString(tablePath)).fileName();
    prompt_->setText(wrongBefore ? QStringLiteral("Пароль не подходит к таблице «%1».\nВведите пароль:").arg(name)
                                 : QStringLiteral("Таблица «%1» защищена паролем.\nВведите пароль:").arg(name));
    prompt_->setBuddy(field_);
    field_->setEchoMode(QLineEdit::Password);
    // What is typed stays out of the clipboard, and the desktop's input
    // methods neither learn nor suggest it.
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(field_);
    layout->addWidget(buttons);
    field_->setFocus();
}

std::shared_ptr<const vel::Secret> PasswordDialog::takePassword() {
    QByteArray bytes = field_->text().toUtf8();
    field_->clear();
    if (bytes.isEmpty()) return nullptr;
    auto password = std::make_shared<const vel::Secret>(std::string_view(bytes.constData(), bytes.size()));
    vel::wipe(bytes.data(), bytes.size());
    return password;
}

std::shared_ptr<const vel::Secret> askForPassword(QWidget* parent, const std::string& tablePath, bool wrongBefore) {
    NotBusyWhileAsking normalCursor;
    PasswordDialog dialog(parent, tablePath, wrongBefore);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    std::shared_ptr<const vel::Secret> password = dialog.takePassword();
    return confirmed ? password : nullptr;
}

}  // namespace ui
