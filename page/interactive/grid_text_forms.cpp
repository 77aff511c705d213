#include "page/interactive/grid_text_forms.h"

#include <algorithm>

#include "page/interactive/grid_column.h"

namespace page::interactive {

GridTextForms::GridTextForms(const engine::ByteCharacters& characters) {
    for (std::size_t b = 0; b < characters.size(); ++b) {
        const std::string& utf8 = characters[b];
        const char* escape = utf8.size() == 1 ? cellEscape(utf8[0]) : nullptr;
        const std::string_view form = escape ? std::string_view(escape, 2) : std::string_view(utf8);
        const std::size_t length = std::min(form.size(), kFormBytes);
        std::copy_n(form.data(), length, forms_[b].data());
        lengths_[b] = static_cast<std::uint8_t>(length);
        escapes_[b] = escape != nullptr;
        longest_ = std::max(longest_, length);
    }
}

}  // namespace page::interactive
