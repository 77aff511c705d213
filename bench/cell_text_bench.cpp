// Cost of one display text per field kind, written into a reused buffer as
// the page generator does it.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "page/cell_text.h"

namespace {

using engine::Value;

page::RegionalSettings russianStyle() {
    page::RegionalSettings s;
    s.decimalSeparator = U',';
    s.thousandSeparator = U'\u00A0';
    s.currencyString = "₽";
    s.currencyFormat = 3;
    s.negCurrFormat = 8;
    s.currencyDecimals = 2;
    s.dateSeparator = U'.';
    s.shortDateFormat = "dd.MM.yyyy";
    s.longTimeFormat = "hh:mm:ss";
    return s;
}

// Cycles through a few values so that no single value's path is all that
// is measured.
template <std::size_t N>
void runCells(benchmark::State& state, engine::TFieldType kind, const std::array<Value, N>& values,
              const page::RegionalSettings& settings = russianStyle()) {
    std::string out;
    out.reserve(256);
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        page::appendDisplayText(out, kind, values[i], settings);
        benchmark::DoNotOptimize(out.data());
        i = i + 1 == N ? 0 : i + 1;
    }
}

Value text(std::string_view s) {
    Value v;
    v.setText(s);
    return v;
}
Value integer(std::int64_t x) {
    Value v;
    v.setInteger(x);
    return v;
}
Value number(double x) {
    Value v;
    v.setNumber(x);
    return v;
}
Value dateTime(int y, int mo, int d, int msOfDay) {
    Value v;
    v.setDateTime({y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d)}, msOfDay);
    return v;
}
Value date(int y, int mo, int d) {
    Value v;
    v.setDate({y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d)});
    return v;
}
Value timeOfDay(int msOfDay) {
    Value v;
    v.setTime(msOfDay);
    return v;
}

void String(benchmark::State& state) {
    runCells(state, engine::ftString, std::array{text("Иванов Иван"), text("ACME Ltd."), text("   ")});
}
void Integer(benchmark::State& state) {
    runCells(state, engine::ftInteger, std::array{integer(7), integer(-123456), integer(2147483647)});
}
void Largeint(benchmark::State& state) {
    runCells(state, engine::ftLargeint, std::array{integer(123456789012345678), integer(-42)});
}
void Boolean(benchmark::State& state) { runCells(state, engine::ftBoolean, std::array{integer(0), integer(1)}); }
void Float(benchmark::State& state) {
    runCells(state, engine::ftFloat,
             std::array{number(12.5), number(1.0 / 3), number(123456789012345678.0), number(0.00001), number(100)});
}
// Values whose shortest digits end exactly on the rounding half, which
// sends them to the exact-digits path.
void FloatHalfway(benchmark::State& state) {
    runCells(state, engine::ftFloat, std::array{number(1000000000000005.0), number(1568.416432208835)});
}
void Currency(benchmark::State& state) {
    runCells(state, engine::ftCurrency, std::array{number(1234567.891), number(-0.5), number(99.999), number(1e16)});
}
void Bcd(benchmark::State& state) {
    runCells(state, engine::ftBCD, std::array{integer(125000), integer(-5), integer(123456789000000)});
}
void Date(benchmark::State& state) {
    runCells(state, engine::ftDate, std::array{date(2024, 3, 5), date(1999, 12, 31)});
}
void DateWithNames(benchmark::State& state) {
    page::RegionalSettings s;
    s.shortDateFormat = "dddd, mmmm d, yyyy";
    runCells(state, engine::ftDate, std::array{date(2024, 3, 5), date(1999, 12, 31)}, s);
}
void Time(benchmark::State& state) {
    runCells(state, engine::ftTime, std::array{timeOfDay(47109000), timeOfDay(0)});
}
void Time12Hour(benchmark::State& state) {
    runCells(state, engine::ftTime, std::array{timeOfDay(47109000), timeOfDay(0)}, page::RegionalSettings{});
}
void DateTime(benchmark::State& state) {
    runCells(state, engine::ftDateTime, std::array{dateTime(2024, 3, 5, 47109000), dateTime(2024, 3, 5, 0)});
}
void Memo(benchmark::State& state) {
    Value full;
    full.setHasContent(true);
    runCells(state, engine::ftMemo, std::array{full, Value{}});
}
void Null(benchmark::State& state) { runCells(state, engine::ftFloat, std::array{Value{}}); }

}  // namespace

BENCHMARK(String);
BENCHMARK(Integer);
BENCHMARK(Largeint);
BENCHMARK(Boolean);
BENCHMARK(Float);
BENCHMARK(FloatHalfway);
BENCHMARK(Currency);
BENCHMARK(Bcd);
BENCHMARK(Date);
BENCHMARK(DateWithNames);
BENCHMARK(Time);
BENCHMARK(Time12Hour);
BENCHMARK(DateTime);
BENCHMARK(Memo);
BENCHMARK(Null);

BENCHMARK_MAIN();
