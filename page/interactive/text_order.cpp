#include "page/interactive/text_order.h"

#include <unicode/coll.h>
#include <unicode/ustring.h>

#include "common/exception.h"

namespace page::interactive {

namespace {

// Keys of long texts are made of their beginning: sorting needs no more.
constexpr std::size_t kMostKeyBytes = 1024;

}  // namespace

TextOrder::TextOrder(const std::string& language) {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale::forLanguageTag(language, status), status));
    if (U_FAILURE(status) || !collator_) {
        status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !collator_) throw vel::Exception("The order of the table's text cannot be set up.");
    // Letters and their accents decide, case does not (as a spreadsheet
    // sorts): text that differs in case only keeps the table's order, and
    // the keys, a level shorter, cost a good deal less to make.
    collator_->setStrength(icu::Collator::SECONDARY);
}

TextOrder::TextOrder(const TextOrder& other) : collator_(other.collator_->clone()) {
    if (!collator_) throw std::bad_alloc();
}

TextOrder::~TextOrder() = default;

// The text goes to UTF-16 in room kept from key to key (bytes that are no
// UTF-8 as U+FFFD).
void TextOrder::key(std::string& out, std::string_view utf8) {
    const auto bytes = static_cast<std::int32_t>(std::min(utf8.size(), kMostKeyBytes));
    if (utf16_.size() < static_cast<std::size_t>(bytes)) utf16_.resize(static_cast<std::size_t>(bytes));
    std::int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16_.data(), static_cast<std::int32_t>(utf16_.size()), &units, utf8.data(), bytes,
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) units = 0;
    out.resize(64);
    for (;;) {
        const std::int32_t length = collator_->getSortKey(utf16_.data(), units, reinterpret_cast<std::uint8_t*>(out.data()),
                                                          static_cast<std::int32_t>(out.size()));
        if (length <= static_cast<std::int32_t>(out.size())) {
            // The key ends with a NUL of its own.
            out.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
            return;
        }
        out.resize(static_cast<std::size_t>(length));
    }
}

std::string languageOfCodePage(int codePageNumber) {
    switch (codePageNumber) {
    case 866: case 1251: case 20866: return "ru";
    case 21866: return "uk";
    case 1253: case 737: case 869: return "el";
    case 1254: case 857: return "tr";
    case 1255: case 862: return "he";
    case 1256: case 720: return "ar";
    case 1258: return "vi";
    case 874: return "th";
    case 932: return "ja";
    case 936: return "zh";
    case 949: return "ko";
    case 950: return "zh-Hant";
    case 861: return "is";
    case 865: return "da";
    default: return {};
    }
}

}  // namespace page::interactive
