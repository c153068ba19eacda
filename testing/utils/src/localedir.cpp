// Compiles catalogues into a scratch locale directory, and binds domains to it.

#include <kemro/testing/localedir.h>

#include <kemro/testing/environment.h>
#include <kemro/utils/i18n.h>
#include <kemro/utils/libintl.h>
#include <kemro/utils/stringutils.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kemro::test {

using stringutils::concat;

// The source is kept next to its result: for "de" and "app" it writes de/LC_MESSAGES/app.po and
// returns the path of app.mo. The header entry is put in front, so `entries` must not bring one of
// its own.
std::string LocaleDir::add(const std::string &language, const std::string &domain,
                           const std::string &entries, const std::string &msgfmtOptions) const {
    const auto header = poEntry("", "Content-Type: text/plain; charset=UTF-8\\n");
    const auto stem = concat(language, "/LC_MESSAGES/", domain);
    auto catalog = *this / (stem + ".mo");
    // The shell expands both paths inside double quotes, so spaces in them do no harm, while
    // `msgfmtOptions` goes in unquoted and is split into words. `write` also makes the directory
    // that msgfmt puts the .mo file in.
    const ScopedEnvironment paths{{"PO", write(stem + ".po", header + entries)}, {"MO", catalog}};
    const auto command = concat("msgfmt ", msgfmtOptions, R"( -o "$MO" "$PO")");
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("msgfmt failed for " + catalog);
    }
    return catalog;
}

bool LocaleDir::enableSystemTranslations() const {
    // Every Debian machine has C.UTF-8; under another name it no longer counts as "C".
    std::filesystem::create_directory_symlink("/usr/lib/locale/C.utf8", *this / "xx_XX.utf8");
    const ScopedEnvironment search{{"LOCPATH", path()}};
    // This sets the locale of the whole process, and nothing here sets it back.
    return std::setlocale(LC_ALL, "xx_XX.utf8") != nullptr;
}

ScopedCatalogue::ScopedCatalogue(const char *domain, const std::string &directory)
    : domain_(domain) {
    registerDomain(domain, directory.c_str());
    if (libintllite::bindtextdomain(domain, directory.c_str()) == 0) {
        throw std::runtime_error(concat("no catalogue of ", domain, " in ", directory));
    }
}

ScopedCatalogue::~ScopedCatalogue() { libintllite::closeLoadedMessageCatalog(domain_); }

// Nothing is escaped here: quotes and line breaks must arrive as PO escapes, as in the header
// above. An empty context leaves out the msgctxt line.
std::string poEntry(const std::string &message, const std::string &translation,
                    const std::string &context) {
    return concat(context.empty() ? "" : concat("msgctxt \"", context, "\"\n"), "msgid \"", message,
                  "\"\nmsgstr \"", translation, "\"\n\n");
}

} // namespace kemro::test
