#include "ui/table_choice.h"

#include <QInputDialog>
#include <QStringList>

#include "ui/app_identity.h"
#include "ui/busy_cursor.h"

namespace ui {

std::optional<std::string> askForTable(QWidget* parent, const std::vector<std::string>& tableNames) {
    QStringList items;
    for (const std::string& name : tableNames) items << QString::fromStdString(name);
    NotBusyWhileAsking normalCursor;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, QString::fromUtf8(kApplicationTitle),
                                                 QStringLiteral("Таблица базы данных:"), items, 0, false, &ok);
    if (!ok) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace ui
