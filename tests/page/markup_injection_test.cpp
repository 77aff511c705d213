// Hostile table content in a real browser: field names, texts and the
// table's file name holding markup, quotes, ampersands and line breaks are
// published, and headless Chromium must show every one of them as text, with
// the table's structure intact and no script of the table run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ttable.h"
#include "page/page_generator.h"
#include "support/chromium.h"
#include "support/hostile_table.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// The texts of every element `tag` in serialised markup, entities decoded;
// a cell that holds markup of its own is returned with it, so a test sees it.
std::vector<std::string> elementTexts(const std::string& dom, const std::string& tag) {
    std::vector<std::string> texts;
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (std::size_t at = dom.find(open); at != std::string::npos; at = dom.find(open, at)) {
        at += open.size();
        const std::size_t end = dom.find(close, at);
        if (end == std::string::npos) break;
        texts.push_back(entitiesDecoded(std::string_view(dom).substr(at, end - at)));
        at = end;
    }
    return texts;
}

// HTML parsing turns every CR LF into LF before anything else.
std::string asParsed(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

}  // namespace

TEST(MarkupInjection, ChromiumShowsHostileTableContentAsTextAndRunsNoScript) {
    const std::string chromium = chromiumOrSkip();
    if (chromium.empty()) return;
    TempDir dir;

    // The control: this browser does run a page's scripts when asked to
    // dump the DOM, so a title without the marker below means something.
    const std::filesystem::path control = dir / "control.html";
    writeFile(control, "<html><head><title>x</title></head><body><script>document.title='PW'+'NED'</script>"
                       "</body></html>");
    ASSERT_NE(dumpDom(chromium, control).find(kHostileRanMarker), std::string::npos);

    const std::filesystem::path tablePath = dir / "a&b <i>\"x\".dbf";
    writeFile(tablePath, hostileTable());
    const std::filesystem::path pagePath = dir / "page.html";
    {
        engine::TTable table("Table1");
        table.SetTableName(tablePath.string());
        table.Open();
        vel::writeOutputFile(page::buildPage(table, {}).bytes(), pagePath.string());
    }

    const std::string dom = dumpDom(chromium, pagePath);
    ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find(kHostileRanMarker), std::string::npos) << dom;
    EXPECT_NE(dom.find("<title>База данных</title>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;

    const std::vector<std::string> heading = elementTexts(dom, "center");
    ASSERT_EQ(heading.size(), 1u) << dom;
    EXPECT_EQ(heading[0], "Данные из базы данных " + tablePath.string());

    std::vector<std::string> names, cells;
    for (const std::string& name : kHostileFieldNames) names.push_back(asParsed(name));
    for (const auto& texts : kHostileRecords)
        for (const std::string& text : texts) cells.push_back(asParsed(text));
    EXPECT_EQ(elementTexts(dom, "th"), names) << dom;
    EXPECT_EQ(elementTexts(dom, "td"), cells) << dom;
    EXPECT_EQ(elementTexts(dom, "tr").size(), 1 + kHostileRecords.size()) << dom;
}
