// Language driver ids of dBASE-family tables.
//
// Language driver id (header byte 29) -> code page, merged from the marks
// FoxPro writes and the language drivers dBASE writes. Id 0 means none;
// ids missing from the table (0xF0 was seen over UTF-8 text) count as none.
#include "engine/drivers/dbase/dbase_code_pages.h"

#include <utility>

namespace engine::dbase {
namespace {

constexpr std::pair<std::uint8_t, int> kLanguageIds[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},
    {0x0A, 850},   {0x0B, 437},   {0x0C, 850},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},
    {0x10, 850},   {0x11, 437},   {0x12, 850},   {0x13, 932},   {0x14, 850},   {0x15, 437},
    {0x16, 850},   {0x17, 865},   {0x18, 437},   {0x19, 437},   {0x1A, 850},   {0x1B, 437},
    {0x1C, 863},   {0x1D, 850},   {0x1F, 852},   {0x20, 867},   {0x22, 852},   {0x23, 852},
    {0x24, 860},   {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},
    {0x4E, 949},   {0x4F, 950},   {0x50, 874},   {0x56, 932},   {0x57, 1252},  {0x58, 1252},
    {0x59, 1252},  {0x5E, 437},   {0x5F, 437},   {0x60, 850},   {0x61, 1252},  {0x62, 1252},
    {0x64, 852},   {0x65, 866},   {0x66, 865},   {0x67, 861},   {0x68, 895},   {0x69, 620},
    {0x6A, 737},   {0x6B, 857},   {0x6C, 863},   {0x78, 950},   {0x79, 949},   {0x7A, 936},
    {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},  {0x85, 862},   {0x86, 737},
    {0x87, 852},   {0x88, 857},   {0x8E, 868},   {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    {0x9B, 1250},  {0x9C, 850},   {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},  {0xCB, 1253},
    {0xCC, 1257},
};

}  // namespace

int codePageOfLanguageId(std::uint8_t id) {
    if (id == 0) return 0;
    for (const auto& [key, codePage] : kLanguageIds)
        if (key == id) return codePage;
    return 0;
}

}  // namespace engine::dbase
