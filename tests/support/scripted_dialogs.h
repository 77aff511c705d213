// File dialogs that answer from a script, for walking the generator without
// a window.
#pragma once

#include <deque>
#include <optional>

#include "page/file_dialog.h"

namespace testing_support {

// Answers each Execute() with the next scripted choice; nullopt = cancel.
class ScriptedPresenter : public page::FileDialogPresenter {
public:
    std::deque<std::optional<page::DialogChoice>> answers;
    int shown = 0;
    std::optional<page::DialogChoice> present(const page::TFileDialog&) override {
        ++shown;
        if (answers.empty()) return std::nullopt;
        std::optional<page::DialogChoice> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace testing_support
