// The open and save dialogs of the main window, shown with Qt's file dialog.
//
// A dialog's Filter ("shown|pattern|shown|pattern...") becomes one name
// filter per pair. The list shows each entry as its shown text only
// ("*.DB"), and its pattern matches file names in any mix of cases, since
// tables copied from other systems often carry upper-case names.
//
// The save dialog asks before it replaces an existing file: replacing it
// silently could destroy any file, the published table included.
#pragma once

#include <QStringList>

#include "page/file_dialog.h"

class QWidget;

namespace ui {

struct NameFilters {
    QStringList filters;  // as Qt's file dialog takes them
    QStringList shown;    // the text each entry shows
};
NameFilters nameFiltersOf(const std::string& filter);

// "*.db" becomes "*.[dD][bB]": the same pattern, blind to case.
QString caseBlindPattern(const QString& pattern);

// The suffix Qt appends to a typed name without one: "*.html" gives "html".
QString defaultSuffixOf(const std::string& defaultExt);

class QtFileDialogPresenter : public page::FileDialogPresenter {
public:
    explicit QtFileDialogPresenter(QWidget* owner) : owner_(owner) {}
    std::optional<page::DialogChoice> present(const page::TFileDialog& dialog) override;

private:
    QWidget* owner_;
};

}  // namespace ui
