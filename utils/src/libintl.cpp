// The message catalogue registry: loading catalogues by domain and translating.

#include <kemro/utils/libintl.h>

#include "messagecatalog.h"
#include "readfile.h"
#include "stringhash.h"

#include <kemro/internal/environment.h>

#include <kemro/utils/fs.h>
#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <algorithm>
#include <new>
#include <optional>

namespace libintllite {
namespace {

using internal::MessageCatalog;

struct Registry {
    kemro::StringMap<std::unique_ptr<MessageCatalog>> catalogsByDomain;
    std::optional<std::string> defaultDomain;
};

/// Never destroyed, so that translations stay valid during static destruction.
Registry &registry() {
    static auto &instance = *new Registry;
    return instance;
}

const MessageCatalog *catalogOf(const char *domain) {
    const auto &[catalogs, defaultDomain] = registry();
    if (!domain && !defaultDomain) {
        return nullptr;
    }
    const auto found = catalogs.find(domain ? std::string_view(domain) : *defaultDomain);
    return found == catalogs.end() ? nullptr : found->second.get();
}

bool loadFromPath(const char *domain, const std::string &path) {
    auto fd = kemro::fs::openRegular(path);
    const auto file = kemro::fs::openFD(fd, "rb");
    return loadMessageCatalogFile(domain, file.get()) != 0;
}

} // namespace

int loadMessageCatalog(const char *domain, const char *directory) try {
    if (!domain || !directory) {
        return 0;
    }
    using namespace kemro::stringutils;
    const auto loadLanguage = [&](const std::string &language) {
        return loadFromPath(domain,
                            concat(directory, "/", language, "/LC_MESSAGES/", domain, ".mo"));
    };
    return loadFromPath(domain, directory) ||
           std::ranges::any_of(split(kemro::environmentValue("LANGUAGE"), ":"), loadLanguage);
} catch (const std::bad_alloc &) {
    return 0;
}

int loadMessageCatalogFile(const char *domain, std::FILE *file) try {
    auto contents = domain && file ? kemro::readWholeFile(file) : std::nullopt;
    auto catalog = contents ? MessageCatalog::parse(std::move(*contents)) : nullptr;
    if (!catalog) {
        return 0;
    }
    if (!catalog->empty()) {
        registry().catalogsByDomain.insert_or_assign(domain, std::move(catalog));
    }
    return 1;
} catch (const std::bad_alloc &) {
    return 0;
}

void closeLoadedMessageCatalog(const char *domain) {
    if (domain) {
        registry().catalogsByDomain.erase(domain);
    }
}

void closeAllLoadedMessageCatalogs() { registry() = {}; }

int bindtextdomain(const char *domain, const char *directory) {
    return loadMessageCatalog(domain, directory);
}

const char *bind_textdomain_codeset(const char * /*domain*/, const char * /*codeset*/) {
    return nullptr;
}

const char *textdomain(const char *domain) try {
    return domain ? (registry().defaultDomain = domain)->c_str() : nullptr;
} catch (const std::bad_alloc &) {
    return nullptr;
}

const char *dgettext(const char *domain, const char *message) {
    const auto *catalog = message ? catalogOf(domain) : nullptr;
    const char *translation = catalog ? catalog->find(message) : nullptr;
    return translation ? translation : message;
}

const char *gettext(const char *message) { return dgettext(nullptr, message); }

const char *dngettext(const char *domain, const char *message, const char *plural,
                      unsigned long n) {
    return dgettext(domain, n == 1 ? message : plural);
}

const char *ngettext(const char *message, const char *plural, unsigned long n) {
    return dngettext(nullptr, message, plural, n);
}

} // namespace libintllite
