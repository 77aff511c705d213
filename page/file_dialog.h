// The open and save dialogs as the page generator sees them. What the user is
// shown comes from a presenter: the window plugs in the desktop's file
// dialog, tests plug in scripted answers.
#pragma once

#include <optional>
#include <string>

namespace page {

class TFileDialog;

struct DialogChoice {
    std::string fileName;  // full path
    int filterIndex = 1;   // counted from 1
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // Shows `dialog` modally; nullopt when the user cancels.
    virtual std::optional<DialogChoice> present(const TFileDialog& dialog) = 0;
};

class TFileDialog {
public:
    enum class Mode { Open, Save };

    TFileDialog(Mode mode, std::string filter, std::string defaultExt)
        : Filter(std::move(filter)), DefaultExt(std::move(defaultExt)), mode_(mode) {}

    // Kept between uses for the life of the program: set when the user
    // confirms, left unchanged on cancel.
    std::string FileName;
    int FilterIndex = 1;
    std::string Filter;      // "shown|pattern|shown|pattern..."
    std::string DefaultExt;

    Mode mode() const { return mode_; }
    void setPresenter(FileDialogPresenter* presenter) { presenter_ = presenter; }

    // True only when the user confirmed a file name.
    bool Execute();

private:
    Mode mode_;
    FileDialogPresenter* presenter_ = nullptr;
};

// The main window's two dialogs with their stored settings.
TFileDialog makeOpenDialog();
TFileDialog makeSaveDialog();

}  // namespace page
