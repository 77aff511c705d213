#include "ui/qt_file_dialog.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include "ui/busy_cursor.h"

namespace ui {

namespace {

constexpr QChar kFilterSeparator = u'|';

// About 140 characters wide (a long name, size, type and full date side by
// side) and 32 lines high, within the screen.
QSize roomyDialogSize(const QWidget& box) {
    const QFontMetrics metrics = box.fontMetrics();
    const QSize roomy(metrics.averageCharWidth() * 140, metrics.lineSpacing() * 32);
    QSize size = box.sizeHint().expandedTo(roomy);
    if (const QScreen* screen = box.screen()) size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    return size;
}

}  // namespace

QString caseBlindPattern(const QString& pattern) {
    QString result;
    for (QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower == upper) {
            result += c;
        } else {
            result += QChar(u'[');
            result += lower;
            result += upper;
            result += QChar(u']');
        }
    }
    return result;
}

NameFilters nameFiltersOf(const std::string& filter) {
    const QStringList pieces = QString::fromStdString(filter).split(kFilterSeparator);
    NameFilters result;
    // A trailing shown text without its pattern is no entry.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : pieces[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns.append(caseBlindPattern(pattern.trimmed()));
        result.shown.append(pieces[i]);
        result.filters.append(QStringLiteral("%1 (%2)").arg(pieces[i], patterns.join(u' ')));
    }
    return result;
}

QString defaultSuffixOf(const std::string& defaultExt) {
    QString suffix = QString::fromStdString(defaultExt);
    if (suffix.startsWith(u'*')) suffix.remove(0, 1);
    if (suffix.startsWith(u'.')) suffix.remove(0, 1);
    return suffix;
}

std::optional<page::DialogChoice> QtFileDialogPresenter::present(const page::TFileDialog& dialog) {
    const bool saving = dialog.mode() == page::TFileDialog::Mode::Save;
    QFileDialog box(owner_);
    box.setObjectName(saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A typed name of a file that is not there is handed back like any
    // other; opening it then reports what is wrong.
    box.setFileMode(QFileDialog::AnyFile);
    box.setDefaultSuffix(defaultSuffixOf(dialog.DefaultExt));
    // Qt's own dialog opens barely wider than its controls, cutting the name,
    // size, type and date columns short: it opens with room for all four,
    // in the detail view.
    box.setViewMode(QFileDialog::Detail);
    box.resize(roomyDialogSize(box));
    if (auto* view = box.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // The size, type and date columns as wide as what they show, the
        // name column the rest.
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }

    const NameFilters filters = nameFiltersOf(dialog.Filter);
    box.setNameFilters(filters.filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.filters.size())
        box.selectNameFilter(filters.filters[dialog.FilterIndex - 1]);
    if (!dialog.FileName.empty()) box.selectFile(QString::fromStdString(dialog.FileName));

    NotBusyWhileAsking normalCursor;
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;

    page::DialogChoice choice;
    choice.fileName = box.selectedFiles().constFirst().toStdString();
    // With the patterns hidden, the dialog names the selected entry by its
    // shown text.
    qsizetype selected = filters.filters.indexOf(box.selectedNameFilter());
    if (selected < 0) selected = filters.shown.indexOf(box.selectedNameFilter());
    choice.filterIndex = selected >= 0 ? static_cast<int>(selected) + 1 : dialog.FilterIndex;
    return choice;
}

}  // namespace ui
