#include "support/dbf_builder.h"

#include <stdexcept>

#include "support/test_support.h"

namespace testing_support {

std::string buildDbf(const DbfLayout& definition) {
    const bool level7 = (definition.version & 7) == 4;
    const bool vfp = definition.version >= 0x30 && definition.version <= 0x32;
    const std::size_t descriptorsStart = level7 ? 68 : 32;
    const std::size_t descriptorSize = level7 ? 48 : 32;
    const std::size_t headerLength =
        descriptorsStart + descriptorSize * definition.fields.size() + 1 + (vfp ? 263 : 0);
    std::uint32_t recordLength = 1;
    for (const DbfField& f : definition.fields) recordLength += f.length;

    std::string out(headerLength, '\0');
    out[0] = static_cast<char>(definition.version);
    out[1] = 124;  // 2024-01-01
    out[2] = 1;
    out[3] = 1;
    putLe32(out, kDbfRecordCountOffset, definition.headerCount.value_or(static_cast<std::uint32_t>(definition.records.size())));
    putLe16(out, kDbfHeaderLengthOffset, static_cast<std::uint16_t>(headerLength));
    putLe16(out, kDbfRecordLengthOffset, static_cast<std::uint16_t>(recordLength));
    out[29] = static_cast<char>(definition.languageId);
    if (level7) out.replace(32, definition.languageName.size(), definition.languageName);

    std::uint32_t offset = 1;
    for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        const DbfField& f = definition.fields[i];
        const std::size_t d = descriptorsStart + i * descriptorSize;
        out.replace(d, f.name.size(), f.name);
        if (level7) {
            out[d + 32] = f.type;
            out[d + 33] = static_cast<char>(f.length);
            out[d + 34] = static_cast<char>(f.decimals);
        } else {
            out[d + 11] = f.type;
            putLe32(out, d + 12, offset);
            out[d + 16] = static_cast<char>(f.length & 0xFF);
            out[d + 17] = static_cast<char>(f.length > 255 ? f.length >> 8 : f.decimals);
            out[d + 18] = static_cast<char>(f.foxFlags);
        }
        offset += f.length;
    }
    out[descriptorsStart + descriptorSize * definition.fields.size()] = 0x0D;

    for (const std::string& r : definition.records) {
        if (r.size() != recordLength) throw std::logic_error("record of the wrong length for the fixture");
        out += r;
    }
    if (definition.endMarker) out += '\x1A';
    return out;
}

std::string dbfRecord(std::initializer_list<std::string_view> fields, char flag) {
    std::string r(1, flag);
    for (std::string_view f : fields) r += f;
    return r;
}

std::string singleValueDbf(std::string_view value) {
    DbfLayout definition;
    definition.fields = {{"NAME", 'C', 4}};
    std::string padded(value);
    padded.resize(4, ' ');
    definition.records = {dbfRecord({padded})};
    return buildDbf(definition);
}

}  // namespace testing_support
