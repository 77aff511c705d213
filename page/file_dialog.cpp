#include "page/file_dialog.h"

namespace page {

bool TFileDialog::Execute() {
    if (presenter_ == nullptr) return false;
    std::optional<DialogChoice> choice = presenter_->present(*this);
    if (!choice) return false;
    FileName = std::move(choice->fileName);
    FilterIndex = choice->filterIndex;
    return true;
}

TFileDialog makeOpenDialog() {
    return TFileDialog(TFileDialog::Mode::Open, "*.DB|*.db|*.DBF|*.dbf|*.XML|*.xml|*.MDB|*.mdb", "*.db");
}

TFileDialog makeSaveDialog() {
    return TFileDialog(TFileDialog::Mode::Save, "*.HTML|*.html|*.SHTML|*.shtml|*.HTM|*.htm", "*.html");
}

}  // namespace page
