/*
 * Turns the parsed options into the settings a whole run shares, or into null once one of them
 * cannot be followed. The two helpers print their own usage errors, so fromOptions only tests for
 * an empty result. It checks the code page, then the locale, and reads the password last, so a
 * mistyped name ends the run before anyone is prompted.
 */
#include "cli/run_settings.h"

#include "cli/diagnostics.h"
#include "cli/help.h"
#include "cli/password_input.h"
#include "common/message_quote.h"
#include "engine/code_pages/code_page.h"
#include "page/locale_settings.h"

namespace cli {

namespace {

// What --encoding asks; none after telling the user it names no code page.
std::optional<engine::TextCodePageRequest> textCodePageRequest(const std::optional<std::string>& encoding) {
    using Kind = engine::TextCodePageRequest::Kind;
    // No --encoding gives a default-made request, which is a result and not the empty optional
    // that means failure.
    if (!encoding) return engine::TextCodePageRequest{};
    if (*encoding == "auto") return engine::TextCodePageRequest{Kind::Guess, nullptr};
    if (const engine::CodePage* forced = engine::CodePage::named(*encoding))
        return engine::TextCodePageRequest{Kind::Forced, forced};
    printUsageError("--encoding: no code page is called " + vel::quoteForMessage(*encoding));
    return std::nullopt;
}

// --locale stands in for the environment's locale, for runs under C; none
// after telling the user it is not installed.
std::optional<page::RegionalSettings> regionalSettings(const Options& options) {
    if (options.locale) {
        std::optional<page::RegionalSettings> settings = page::regionalSettingsOfLocale(*options.locale);
        if (!settings)
            printUsageError("--locale: no locale is called " + *options.locale +
                            " ('locale -a' lists the installed ones)");
        return settings;
    }
    // Unlike a wrong --locale, an uninstalled locale in the environment costs only a note and the
    // run goes on.
    page::RegionalSettings settings = page::regionalSettingsFromEnvironment();
    // Only pages are written in the regional settings.
    if (options.format == OutputFormat::Html)
        for (const std::string& name : page::uninstalledLocalesOfEnvironment())
            printNote(page::uninstalledLocaleNote(name));
    return settings;
}

}  // namespace

std::unique_ptr<RunSettings> RunSettings::fromOptions(const Options& options) {
    const std::optional<engine::TextCodePageRequest> textCodePage = textCodePageRequest(options.encoding);
    if (!textCodePage) return nullptr;
    std::optional<page::RegionalSettings> regional = regionalSettings(options);
    if (!regional) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<RunSettings> settings(
        new RunSettings(std::move(*regional), *textCodePage, options.salvage, options.deleted));
    settings->open_.selection = {options.fields, options.limit};
    if (options.password != PasswordSource::None) {
        settings->open_.password = options.password == PasswordSource::Terminal ? askPasswordOnTerminal()
                                                                                : readPasswordFile(options.passwordFile);
        // A password source was named but gave none: null is returned, so no table is opened
        // without it.
        if (!settings->open_.password) return nullptr;
    }
    return settings;
}

}  // namespace cli
