// make_bench_tables: writes the deterministic tables the whole-program
// benchmarks publish (bench/run.sh). It shares no code with the table
// engine on purpose: a fault in a driver must not be mirrored here.
//
//   make_bench_tables SHAPE RECORDS FILE
//
// Shapes:
//   goods-dbf  dBASE III (version 0x03, language id 0xC9 = windows-1251):
//              NAME C(30), QTY N(6,0), PRICE N(12,2), DAY D, OK L, NOTE C(60);
//              one record in 250 is marked deleted (and comes on top of RECORDS)
//   goods-db   the same records as a Paradox 7 table, unkeyed, code page 1251:
//              NAME A30, QTY I, PRICE N, DAY D, OK L, NOTE A60
//   wide-db    Paradox 7, 40 fields: four rounds of A20 S I N $ D T @ L #2
//   wide-dbf   Visual FoxPro (0x30), 40 fields: four rounds of
//              C(20) N(6,0) I B Y D N(12,2) T L F(20,6)
//   text-dbf   dBASE III, windows-1251 (0xC9), text only: NAME C(40),
//              CITY C(30), STREET C(60), NOTE C(120), mostly Cyrillic words
//   text866-dbf the same records in code page 866 (language id 0x26)
//   memo-dbf   dBASE III with a .DBT memo file beside it (version 0x83):
//              NAME C(30), NOTE M; every memo 1-4 KB of text, so the memo
//              file is about 2.3 KB a record (a large memo file, small table)
//   sparse-xml an XML data packet declaring 100 000 string fields, whose
//              RECORDS rows hold no value at all: a table whose page is far
//              larger than its file (memory must follow the file)
//
// Every value is a function of the record number alone, so a table of any
// size is reproducible, and the goods shapes hold the same visible records in
// both formats. About one value in 30 is blank, so null cells occur; text
// mixes Cyrillic and Latin letters but holds no markup characters, so the
// reference programs that do not escape still write the same page.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------- output

class Output {
public:
    explicit Output(const char* path) : file_(std::fopen(path, "wb")), path_(path) {
        if (!file_) fail("cannot create");
    }
    ~Output() {
        if (file_) std::fclose(file_);
    }
    void write(const std::string& bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write");
    }
    // Writes and empties `chunk` once it holds a mebibyte: the tables are
    // made a chunk at a time, never whole in memory.
    void writeWhenFull(std::string& chunk) {
        if (chunk.size() < (1u << 20)) return;
        write(chunk);
        chunk.clear();
    }
    void close() {
        if (std::fclose(file_) != 0) fail("cannot write");
        file_ = nullptr;
    }

private:
    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "make_bench_tables: %s %s\n", what, path_);
        std::exit(1);
    }
    std::FILE* file_;
    const char* path_;
};

void putLe16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void putLe32(std::string& s, std::size_t at, std::uint32_t v) {
    putLe16(s, at, v & 0xFFFF);
    putLe16(s, at + 2, v >> 16);
}
void putLe64(std::string& s, std::size_t at, std::uint64_t v) {
    putLe32(s, at, static_cast<std::uint32_t>(v));
    putLe32(s, at + 4, static_cast<std::uint32_t>(v >> 32));
}
void putBe(std::string& s, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
}
std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// ---------------------------------------------------------------- values

// splitmix64: a fixed, well-mixed stream of numbers per record.
class Random {
public:
    // Each record's stream starts at a scrambled point, so neighbouring
    // records do not share values.
    explicit Random(std::uint64_t seed) : state_(mix(seed + 0x1234567ULL)) {}
    std::uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ULL); }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    bool blank() { return below(30) == 0; }

private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// windows-1251 bytes of UTF-8 text holding ASCII, Russian letters and the numero sign.
std::string cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t length = b >= 0xE0 ? 3 : 2;
        unsigned cp = b & (length == 3 ? 0x0Fu : 0x1Fu);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += length;
        if (cp >= 0x410 && cp <= 0x44F) out += static_cast<char>(cp - 0x410 + 0xC0);
        else if (cp == 0x401) out += static_cast<char>(0xA8);
        else if (cp == 0x451) out += static_cast<char>(0xB8);
        else if (cp == 0x2116) out += static_cast<char>(0xB9);  // numero sign
        else out += '?';
    }
    return out;
}

// The same letters in code page 866, from windows-1251 bytes (ASCII, Russian
// letters and the numero sign).
std::string cp866FromCp1251(std::string text) {
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0 && b <= 0xEF) c = static_cast<char>(b - 0x40);  // А..Я, а..п
        else if (b >= 0xF0) c = static_cast<char>(b - 0x10);          // р..я
        else if (b == 0xA8) c = static_cast<char>(0xF0);              // Ё
        else if (b == 0xB8) c = static_cast<char>(0xF1);              // ё
        else if (b == 0xB9) c = static_cast<char>(0xFC);              // numero sign
    }
    return text;
}

std::vector<std::string> wordList(std::initializer_list<const char*> words) {
    std::vector<std::string> list;
    for (const char* w : words) list.push_back(cp1251(w));
    return list;
}

const std::vector<std::string>& goodsWords() {
    static const auto words = wordList({"Чай", "Кофе", "Сахар", "Мёд", "Хлеб", "Масло", "Сыр", "Молоко",
                                        "Гвоздь", "Болт", "Шуруп", "Краска", "Лампа", "Кабель", "Bolt",
                                        "Nut", "Washer", "Cable", "Paper", "Ёлка"});
    return words;
}
const std::vector<std::string>& adjectives() {
    static const auto words = wordList({"чёрный", "зелёный", "крупный", "мелкий", "белый", "красный",
                                        "сухой", "свежий", "steel", "brass", "large", "small"});
    return words;
}
const std::vector<std::string>& noteWords() {
    static const auto words = wordList({"поставка", "склад", "заказ", "оплачено", "возврат", "срочно",
                                        "см.", "договор", "№", "от", "delivery", "invoice", "paid",
                                        "urgent", "ref", "2024", "ООО", "Север", "Ромашка", "ИП"});
    return words;
}

std::string pick(Random& r, const std::vector<std::string>& list) { return list[r.below(list.size())]; }

std::string words(Random& r, const std::vector<std::string>& list, std::size_t maxLength) {
    std::string s = pick(r, list);
    for (;;) {
        const std::string w = pick(r, list);
        if (s.size() + 1 + w.size() > maxLength || r.below(5) == 0) return s;
        s += ' ';
        s += w;
    }
}

struct Date {
    int year, month, day;
};

// Days from 1 Jan 0001 (= 1), proleptic Gregorian.
std::int64_t ordinalDay(const Date& d) {
    const int y = d.month <= 2 ? d.year - 1 : d.year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + doe - 305;
}

Date randomDate(Random& r) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Date d{1950 + static_cast<int>(r.below(80)), 1 + static_cast<int>(r.below(12)), 1};
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    const int days = kDays[static_cast<std::size_t>(d.month - 1)] + (d.month == 2 && leap ? 1 : 0);
    d.day = 1 + static_cast<int>(r.below(static_cast<std::uint64_t>(days)));
    return d;
}

// One record of the goods shape; `blank` members mark null values.
struct Goods {
    bool deleted;
    std::string name;  // windows-1251, empty for null
    bool qtyBlank;
    int qty;
    bool priceBlank;
    std::int64_t priceCents;
    bool dayBlank;
    Date day;
    char ok;           // 'T', 'F' or '?' (null)
    std::string note;  // windows-1251, empty for null
};

Goods goodsRecord(std::uint64_t n) {
    Random r(n);
    Goods g{};
    g.deleted = r.below(250) == 0;
    g.name = words(r, goodsWords(), 12) + ' ' + pick(r, adjectives()) + ' ' + std::to_string(r.below(100000));
    if (g.name.size() > 30) g.name.resize(30);
    g.qtyBlank = r.blank();
    g.qty = static_cast<int>(r.below(100000));
    g.priceBlank = r.blank();
    g.priceCents = static_cast<std::int64_t>(r.below(r.below(4) == 0 ? 100000000 : 100000));
    g.dayBlank = r.blank();
    g.day = randomDate(r);
    const auto ok = r.below(20);
    g.ok = ok == 0 ? '?' : (ok % 2 ? 'T' : 'F');
    if (r.below(3) != 0) g.note = words(r, noteWords(), 60);
    return g;
}

// ---------------------------------------------------------------- dBASE

struct DbfField {
    const char* name;
    char type;
    int length;
    int decimals;
};

std::string dbfHeader(const std::vector<DbfField>& fields, std::uint8_t version, std::uint32_t records,
                      bool visualFoxPro) {
    int recordLength = 1;
    for (const DbfField& f : fields) recordLength += f.length;
    const std::size_t headerLength = 32 + 32 * fields.size() + 1 + (visualFoxPro ? 263 : 0);
    std::string h(headerLength, '\0');
    h[0] = static_cast<char>(version);
    h[1] = 124;  // last update 2024-01-15
    h[2] = 1;
    h[3] = 15;
    putLe32(h, 4, records);
    putLe16(h, 8, static_cast<std::uint32_t>(headerLength));
    putLe16(h, 10, static_cast<std::uint32_t>(recordLength));
    h[29] = static_cast<char>(0xC9);  // windows-1251
    int offset = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t d = 32 + 32 * i;
        std::memcpy(&h[d], fields[i].name, std::strlen(fields[i].name));
        h[d + 11] = fields[i].type;
        if (visualFoxPro) putLe32(h, d + 12, static_cast<std::uint32_t>(offset));
        h[d + 16] = static_cast<char>(fields[i].length);
        h[d + 17] = static_cast<char>(fields[i].decimals);
        offset += fields[i].length;
    }
    h[32 + 32 * fields.size()] = 0x0D;
    return h;
}

void putPadded(std::string& rec, std::size_t& at, const std::string& text, std::size_t width, char pad,
               bool right) {
    const std::size_t n = std::min(text.size(), width);
    std::string field(width, pad);
    field.replace(right ? width - n : 0, n, text, 0, n);
    rec.replace(at, width, field);
    at += width;
}

std::string decimalText(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    std::string digits = std::to_string(negative ? -scaled : scaled);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

std::string dateText(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
    return buf;
}

void writeGoodsDbf(Output& out, std::uint64_t records) {
    const std::vector<DbfField> fields{{"NAME", 'C', 30, 0}, {"QTY", 'N', 6, 0},  {"PRICE", 'N', 12, 2},
                                       {"DAY", 'D', 8, 0},   {"OK", 'L', 1, 0},   {"NOTE", 'C', 60, 0}};
    std::uint64_t total = 0;
    for (std::uint64_t n = 0; n < records; ++total)
        if (!goodsRecord(total).deleted) ++n;
    out.write(dbfHeader(fields, 0x03, static_cast<std::uint32_t>(total), false));
    std::string chunk;
    std::string rec(118, ' ');
    for (std::uint64_t n = 0; n < total; ++n) {
        const Goods g = goodsRecord(n);
        std::size_t at = 0;
        rec[at++] = g.deleted ? '*' : ' ';
        putPadded(rec, at, g.name, 30, ' ', false);
        putPadded(rec, at, g.qtyBlank ? "" : std::to_string(g.qty), 6, ' ', true);
        putPadded(rec, at, g.priceBlank ? "" : decimalText(g.priceCents, 2), 12, ' ', true);
        putPadded(rec, at, g.dayBlank ? "" : dateText(g.day), 8, ' ', false);
        rec[at++] = g.ok;
        putPadded(rec, at, g.note, 60, ' ', false);
        chunk += rec;
        out.writeWhenFull(chunk);
    }
    chunk += '\x1A';
    out.write(chunk);
}

// The wide shape's values, shared by both formats where the kinds allow.
struct WideRound {
    std::string text;
    bool textBlank;
    int small;  // -32767..32767
    bool smallBlank;
    std::int32_t integer;
    bool integerBlank;
    double number;  // mixed magnitudes, some needing the scientific form
    bool numberBlank;
    std::int64_t moneyCents;
    bool moneyBlank;
    Date date;
    bool dateBlank;
    std::int32_t msOfDay;  // whole seconds
    bool timeBlank;
    bool stampBlank;
    char flag;  // 'T', 'F', '?'
    std::int64_t bcdCents;
    bool bcdBlank;
};

WideRound wideRound(Random& r) {
    WideRound w{};
    w.textBlank = r.blank();
    w.text = words(r, noteWords(), 20);
    w.smallBlank = r.blank();
    w.small = static_cast<int>(r.below(65535)) - 32767;
    w.integerBlank = r.blank();
    w.integer = static_cast<std::int32_t>(r.next());
    w.numberBlank = r.blank();
    const double mantissa = static_cast<double>(r.below(1000000000)) / 1000.0;
    static constexpr std::array<double, 6> kScales{1.0, 1e-9, 1e-3, 1e3, 1e12, 1e18};
    w.number = mantissa * kScales[r.below(kScales.size())] * (r.below(3) == 0 ? -1 : 1);
    w.moneyBlank = r.blank();
    w.moneyCents = static_cast<std::int64_t>(r.below(10000000000)) - 2000000000;
    w.dateBlank = r.blank();
    w.date = randomDate(r);
    w.timeBlank = r.blank();
    w.msOfDay = static_cast<std::int32_t>(r.below(86400)) * 1000;
    w.stampBlank = r.blank();
    const auto flag = r.below(20);
    w.flag = flag == 0 ? '?' : (flag % 2 ? 'T' : 'F');
    w.bcdBlank = r.blank();
    w.bcdCents = static_cast<std::int64_t>(r.below(100000000000)) - 50000000000;
    return w;
}

void writeWideDbf(Output& out, std::uint64_t records) {
    std::vector<DbfField> fields;
    static const char* const kNames[4][10] = {
        {"TXT1", "SHORT1", "LONG1", "NUM1", "MONEY1", "DATE1", "AMOUNT1", "STAMP1", "FLAG1", "FLOAT1"},
        {"TXT2", "SHORT2", "LONG2", "NUM2", "MONEY2", "DATE2", "AMOUNT2", "STAMP2", "FLAG2", "FLOAT2"},
        {"TXT3", "SHORT3", "LONG3", "NUM3", "MONEY3", "DATE3", "AMOUNT3", "STAMP3", "FLAG3", "FLOAT3"},
        {"TXT4", "SHORT4", "LONG4", "NUM4", "MONEY4", "DATE4", "AMOUNT4", "STAMP4", "FLAG4", "FLOAT4"}};
    for (const auto& names : kNames) {
        const DbfField round[10] = {{names[0], 'C', 20, 0}, {names[1], 'N', 6, 0}, {names[2], 'I', 4, 0},
                                    {names[3], 'B', 8, 0},  {names[4], 'Y', 8, 4}, {names[5], 'D', 8, 0},
                                    {names[6], 'N', 12, 2}, {names[7], 'T', 8, 0}, {names[8], 'L', 1, 0},
                                    {names[9], 'F', 20, 6}};
        fields.insert(fields.end(), std::begin(round), std::end(round));
    }
    std::string header = dbfHeader(fields, 0x30, static_cast<std::uint32_t>(records), true);
    out.write(header);
    int recordLength = 1;
    for (const DbfField& f : fields) recordLength += f.length;
    std::string rec(static_cast<std::size_t>(recordLength), ' ');
    std::string chunk;
    for (std::uint64_t n = 0; n < records; ++n) {
        Random r(n);
        std::size_t at = 1;
        for (int k = 0; k < 4; ++k) {
            const WideRound w = wideRound(r);
            putPadded(rec, at, w.textBlank ? "" : w.text, 20, ' ', false);
            putPadded(rec, at, w.smallBlank ? "" : std::to_string(w.small / 10), 6, ' ', true);
            putLe32(rec, at, static_cast<std::uint32_t>(w.integer));
            at += 4;
            putLe64(rec, at, bitsOf(w.number));
            at += 8;
            putLe64(rec, at, static_cast<std::uint64_t>(w.moneyCents * 100));
            at += 8;
            putPadded(rec, at, w.dateBlank ? "" : dateText(w.date), 8, ' ', false);
            putPadded(rec, at, w.moneyBlank ? "" : decimalText(w.moneyCents / 1000, 2), 12, ' ', true);
            putLe32(rec, at, w.stampBlank ? 0 : static_cast<std::uint32_t>(ordinalDay(w.date) + 1721425));
            putLe32(rec, at + 4, w.stampBlank ? 0 : static_cast<std::uint32_t>(w.msOfDay));
            at += 8;
            rec[at++] = w.flag;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(w.bcdCents) / 1e6);
            putPadded(rec, at, w.bcdBlank ? "" : buf, 20, ' ', true);
        }
        chunk += rec;
        out.writeWhenFull(chunk);
    }
    chunk += '\x1A';
    out.write(chunk);
}

// The text shapes: four character fields of mostly Cyrillic words, in
// windows-1251 or, recoded, in code page 866.
void writeTextDbf(Output& out, std::uint64_t records, bool dos) {
    const std::vector<DbfField> fields{{"NAME", 'C', 40, 0}, {"CITY", 'C', 30, 0}, {"STREET", 'C', 60, 0},
                                       {"NOTE", 'C', 120, 0}};
    std::string header = dbfHeader(fields, 0x03, static_cast<std::uint32_t>(records), false);
    if (dos) header[29] = 0x26;
    out.write(header);
    const auto recode = [dos](const std::string& text) { return dos ? cp866FromCp1251(text) : text; };
    std::string chunk;
    std::string rec(251, ' ');
    for (std::uint64_t n = 0; n < records; ++n) {
        Random r(n);
        std::size_t at = 1;
        putPadded(rec, at, recode(words(r, goodsWords(), 40)), 40, ' ', false);
        putPadded(rec, at, recode(words(r, noteWords(), 30)), 30, ' ', false);
        putPadded(rec, at, recode(words(r, adjectives(), 60)), 60, ' ', false);
        putPadded(rec, at, r.blank() ? "" : recode(words(r, noteWords(), 120)), 120, ' ', false);
        chunk += rec;
        out.writeWhenFull(chunk);
    }
    chunk += '\x1A';
    out.write(chunk);
}

// A dBASE III table with its .DBT: memos in 512-byte blocks, each ending in
// 0x1A 0x1A. The memo file goes beside FILE, its extension ".dbt".
void writeMemoDbf(Output& out, std::uint64_t records, const std::string& tablePath) {
    constexpr std::size_t kBlock = 512;
    const std::vector<DbfField> fields{{"NAME", 'C', 30, 0}, {"NOTE", 'M', 10, 0}};
    out.write(dbfHeader(fields, 0x83, static_cast<std::uint32_t>(records), false));
    const std::string memoPath = tablePath.substr(0, tablePath.find_last_of('.')) + ".dbt";
    Output memo(memoPath.c_str());
    std::string memoChunk(kBlock, '\0');
    std::uint32_t nextBlock = 1;
    std::string chunk;
    std::string rec(41, ' ');
    for (std::uint64_t n = 0; n < records; ++n) {
        Random r(n);
        std::size_t at = 1;
        putPadded(rec, at, words(r, goodsWords(), 30), 30, ' ', false);
        std::string text;
        const std::size_t length = 1024 + r.below(3072);
        while (text.size() < length) text += words(r, noteWords(), 60) + "\r\n";
        text += "\x1A\x1A";
        putPadded(rec, at, std::to_string(nextBlock), 10, ' ', true);
        const std::size_t blocks = (text.size() + kBlock - 1) / kBlock;
        text.resize(blocks * kBlock, '\0');
        memoChunk += text;
        nextBlock += static_cast<std::uint32_t>(blocks);
        chunk += rec;
        memo.writeWhenFull(memoChunk);
        out.writeWhenFull(chunk);
    }
    chunk += '\x1A';
    out.write(chunk);
    memo.write(memoChunk);
    memo.close();
    // The head of the memo file: the next free block.
    std::FILE* head = std::fopen(memoPath.c_str(), "r+b");
    std::string next(4, '\0');
    putLe32(next, 0, nextBlock);
    if (!head || std::fwrite(next.data(), 1, 4, head) != 4 || std::fclose(head) != 0) {
        std::fprintf(stderr, "make_bench_tables: cannot write %s\n", memoPath.c_str());
        std::exit(1);
    }
}

// ---------------------------------------------------------------- Paradox

constexpr std::uint8_t kPxAlpha = 0x01, kPxDate = 0x02, kPxShort = 0x03, kPxLong = 0x04, kPxMoney = 0x05,
                       kPxNumber = 0x06, kPxLogical = 0x09, kPxTime = 0x14, kPxTimestamp = 0x15,
                       kPxBcd = 0x17;
constexpr std::size_t kPxHeaderSize = 0x0800;
constexpr std::size_t kPxBlockKb = 16;
constexpr std::size_t kPxBlockSize = kPxBlockKb * 1024;
constexpr std::size_t kPxBlockHead = 6;

struct PxField {
    std::string name;
    std::uint8_t type;
    std::uint8_t size;  // bytes in the record; the decimal count for BCD
};

std::size_t pxWidth(const PxField& f) { return f.type == kPxBcd ? 17 : f.size; }

std::string pxHeader(const std::vector<PxField>& fields, std::uint32_t records, std::uint32_t blocks) {
    std::size_t recordSize = 0;
    for (const PxField& f : fields) recordSize += pxWidth(f);
    const auto n = static_cast<std::uint32_t>(fields.size());
    std::string h(kPxHeaderSize, '\0');
    putLe16(h, 0x00, static_cast<std::uint32_t>(recordSize));
    putLe16(h, 0x02, kPxHeaderSize);
    h[0x04] = 2;  // unkeyed table
    h[0x05] = static_cast<char>(kPxBlockKb);
    putLe32(h, 0x06, records);
    putLe16(h, 0x0A, blocks);
    putLe16(h, 0x0C, blocks);
    putLe16(h, 0x0E, blocks ? 1 : 0);
    putLe16(h, 0x10, blocks);
    putLe16(h, 0x21, n);
    putLe32(h, 0x25, 0xFF00FF00);
    h[0x29] = static_cast<char>(143);  // ancyrr
    h[0x39] = 0x0C;                    // Paradox 7
    putLe16(h, 0x3A, blocks);
    h[0x3E] = 0x1F;
    h[0x3F] = 0x0F;
    h[0x56] = 0x20;
    putLe16(h, 0x58, 0x010C);
    putLe16(h, 0x5A, 0x010C);
    putLe16(h, 0x64, n + 1);
    putLe16(h, 0x6A, 1251);
    h[0x6C] = 1;
    h[0x6D] = 1;
    std::size_t at = 0x78;
    for (const PxField& f : fields) {
        h[at++] = static_cast<char>(f.type);
        h[at++] = static_cast<char>(f.size);
    }
    at += 4 + 4 * n;  // in-memory pointers
    const std::string tableName = "BENCH.DB";
    std::memcpy(&h[at], tableName.data(), tableName.size());
    at += 261;
    for (const PxField& f : fields) {
        std::memcpy(&h[at], f.name.data(), f.name.size());
        at += f.name.size() + 1;
    }
    putLe16(h, 0x66, static_cast<std::uint32_t>(at - 0x58));
    for (std::uint32_t i = 1; i <= n; ++i, at += 2) putLe16(h, at, i);
    const std::string sortOrder = "ancyrr";
    std::memcpy(&h[at], sortOrder.data(), sortOrder.size());
    at += sortOrder.size() + 1;
    putLe16(h, 0x51, static_cast<std::uint32_t>(at));
    return h;
}

// The flip rule: big-endian two's complement with the top bit toggled.
void pxInteger(std::string& rec, std::size_t& at, std::int64_t v, int bytes, bool blank) {
    if (!blank) {
        putBe(rec, at, static_cast<std::uint64_t>(v), bytes);
        rec[at] = static_cast<char>(rec[at] ^ 0x80);
    }
    at += static_cast<std::size_t>(bytes);
}

void pxDouble(std::string& rec, std::size_t& at, double v, bool blank) {
    if (!blank) {
        std::uint64_t bits = bitsOf(v);
        bits = v >= 0 ? bits | (1ULL << 63) : ~bits;
        putBe(rec, at, bits, 8);
    }
    at += 8;
}

void pxAlpha(std::string& rec, std::size_t& at, const std::string& text, std::size_t width) {
    std::memcpy(&rec[at], text.data(), std::min(text.size(), width));
    at += width;
}

void pxLogical(std::string& rec, std::size_t& at, char flag) {
    if (flag != '?') rec[at] = static_cast<char>(flag == 'T' ? 0x81 : 0x80);
    ++at;
}

void pxBcd(std::string& rec, std::size_t& at, std::int64_t scaled, int decimals, bool blank) {
    if (!blank) {
        const bool negative = scaled < 0;
        std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-scaled) : static_cast<std::uint64_t>(scaled);
        std::array<std::uint8_t, 16> digits{};
        for (int nibble = 31; nibble >= 0 && magnitude; --nibble, magnitude /= 10) {
            const auto d = static_cast<std::uint8_t>(magnitude % 10);
            digits[static_cast<std::size_t>(nibble / 2)] |= static_cast<std::uint8_t>(nibble % 2 ? d : d << 4);
        }
        rec[at] = static_cast<char>((negative ? 0x40 : 0xC0) | decimals);
        for (std::size_t i = 0; i < 16; ++i)
            rec[at + 1 + i] = static_cast<char>(negative ? digits[i] ^ 0xFF : digits[i]);
    }
    at += 17;
}

// Writes records from `fill` into data blocks chained 1, 2, 3 ...
template <typename Fill>
void writeParadox(Output& out, const std::vector<PxField>& fields, std::uint64_t records, Fill fill) {
    std::size_t recordSize = 0;
    for (const PxField& f : fields) recordSize += pxWidth(f);
    const std::uint64_t perBlock = (kPxBlockSize - kPxBlockHead) / recordSize;
    const std::uint64_t blocks = (records + perBlock - 1) / perBlock;
    if (blocks > 0xFFFF) {
        std::fprintf(stderr, "make_bench_tables: too many records for a Paradox table\n");
        std::exit(1);
    }
    out.write(pxHeader(fields, static_cast<std::uint32_t>(records), static_cast<std::uint32_t>(blocks)));
    std::string block;
    std::string rec;
    std::uint64_t next = 0;
    for (std::uint64_t b = 1; b <= blocks; ++b) {
        block.assign(kPxBlockSize, '\0');
        const std::uint64_t count = std::min(perBlock, records - next);
        putLe16(block, 0, b < blocks ? static_cast<std::uint32_t>(b + 1) : 0);
        putLe16(block, 2, static_cast<std::uint32_t>(b - 1));
        putLe16(block, 4, static_cast<std::uint32_t>((count - 1) * recordSize));
        for (std::uint64_t i = 0; i < count; ++i) {
            rec.assign(recordSize, '\0');
            fill(rec, next++);
            block.replace(kPxBlockHead + i * recordSize, recordSize, rec);
        }
        out.write(block);
    }
}

void writeGoodsDb(Output& out, std::uint64_t records) {
    const std::vector<PxField> fields{{"NAME", kPxAlpha, 30}, {"QTY", kPxLong, 4},   {"PRICE", kPxNumber, 8},
                                      {"DAY", kPxDate, 4},    {"OK", kPxLogical, 1}, {"NOTE", kPxAlpha, 60}};
    std::uint64_t source = 0;  // the dBASE shape's record number, deleted ones skipped
    writeParadox(out, fields, records, [&](std::string& rec, std::uint64_t) {
        Goods g = goodsRecord(source++);
        while (g.deleted) g = goodsRecord(source++);
        std::size_t at = 0;
        pxAlpha(rec, at, g.name, 30);
        pxInteger(rec, at, g.qty, 4, g.qtyBlank);
        pxDouble(rec, at, static_cast<double>(g.priceCents) / 100.0, g.priceBlank);
        pxInteger(rec, at, ordinalDay(g.day), 4, g.dayBlank);
        pxLogical(rec, at, g.ok);
        pxAlpha(rec, at, g.note, 60);
    });
}

void writeWideDb(Output& out, std::uint64_t records) {
    std::vector<PxField> fields;
    for (int k = 1; k <= 4; ++k) {
        const std::string s = std::to_string(k);
        const PxField round[10] = {{"Text " + s, kPxAlpha, 20},   {"Short " + s, kPxShort, 2},
                                   {"Long " + s, kPxLong, 4},     {"Number " + s, kPxNumber, 8},
                                   {"Money " + s, kPxMoney, 8},   {"Date " + s, kPxDate, 4},
                                   {"Time " + s, kPxTime, 4},     {"Stamp " + s, kPxTimestamp, 8},
                                   {"Flag " + s, kPxLogical, 1},  {"Bcd " + s, kPxBcd, 2}};
        fields.insert(fields.end(), std::begin(round), std::end(round));
    }
    writeParadox(out, fields, records, [](std::string& rec, std::uint64_t n) {
        Random r(n);
        std::size_t at = 0;
        for (int k = 0; k < 4; ++k) {
            const WideRound w = wideRound(r);
            pxAlpha(rec, at, w.textBlank ? "" : w.text, 20);
            pxInteger(rec, at, w.small, 2, w.smallBlank);
            pxInteger(rec, at, w.integer, 4, w.integerBlank);
            pxDouble(rec, at, w.number, w.numberBlank);
            pxDouble(rec, at, static_cast<double>(w.moneyCents) / 100.0, w.moneyBlank);
            pxInteger(rec, at, ordinalDay(w.date), 4, w.dateBlank);
            pxInteger(rec, at, w.msOfDay, 4, w.timeBlank);
            pxDouble(rec, at, static_cast<double>(ordinalDay(w.date)) * 86400000.0 + w.msOfDay, w.stampBlank);
            pxLogical(rec, at, w.flag);
            pxBcd(rec, at, w.bcdCents, 2, w.bcdBlank);
        }
    });
}

// ---------------------------------------------------------------- XML

constexpr int kSparseXmlFields = 100000;

void writeSparseXml(Output& out, std::uint64_t records) {
    out.write("<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    std::string fields;
    for (int i = 0; i < kSparseXmlFields; ++i)
        fields += "<FIELD attrname=\"Field" + std::to_string(i) + "\" fieldtype=\"string\" WIDTH=\"20\"/>";
    out.write(fields);
    out.write("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    for (std::uint64_t i = 0; i < records; ++i) out.write("<ROW/>");
    out.write("</ROWDATA></DATAPACKET>\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: make_bench_tables goods-dbf|goods-db|wide-db|wide-dbf|text-dbf|text866-dbf|memo-dbf|"
                     "sparse-xml RECORDS FILE\n");
        return 64;
    }
    const std::string shape = argv[1];
    const std::uint64_t records = std::strtoull(argv[2], nullptr, 10);
    Output out(argv[3]);
    if (shape == "goods-dbf") writeGoodsDbf(out, records);
    else if (shape == "goods-db") writeGoodsDb(out, records);
    else if (shape == "wide-db") writeWideDb(out, records);
    else if (shape == "wide-dbf") writeWideDbf(out, records);
    else if (shape == "text-dbf") writeTextDbf(out, records, false);
    else if (shape == "text866-dbf") writeTextDbf(out, records, true);
    else if (shape == "memo-dbf") writeMemoDbf(out, records, argv[3]);
    else if (shape == "sparse-xml") writeSparseXml(out, records);
    else {
        std::fprintf(stderr, "make_bench_tables: unknown shape %s\n", shape.c_str());
        return 64;
    }
    out.close();
    return 0;
}
