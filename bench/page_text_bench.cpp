// Micro-benchmarks of the text that enters the page: table text from its
// code page to UTF-8 (the driver's half) and from UTF-8 to escaped
// windows-1251 (the page's half), on the kinds of text tables hold.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "page/page_encoding.h"

namespace {

// Cell texts as UTF-8: Russian words, Latin words, digits, and one with markup.
const std::vector<std::string>& cellTexts() {
    static const std::vector<std::string> texts{
        "Чай чёрный крупный 93338", "ООО Ромашка, договор № 17 от 2024", "Bolt M6x20 steel",
        "12345.67", "3/23/24", "Иванов Пётр Сергеевич", "AT&T <main> \"office\"", "поставка склад заказ срочно"};
    return texts;
}

void pageTextFromUtf8(benchmark::State& state) {
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        for (const std::string& text : cellTexts()) {
            page::appendPageText(out, text, true);
            bytes += text.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(pageTextFromUtf8);

void utf8FromWindows1251(benchmark::State& state) {
    const engine::CodePage& cp1251 = engine::CodePage::get(1251);
    std::vector<std::string> stored;
    for (const std::string& text : cellTexts()) {
        std::string bytes;
        page::appendPageText(bytes, text, false);
        stored.push_back(bytes);
    }
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : stored) {
            out.clear();
            cp1251.appendUtf8(out, text);
            bytes += text.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(utf8FromWindows1251);

}  // namespace

BENCHMARK_MAIN();
