// Translating in message domains, registered on first use.

#include <kemro/utils/i18n.h>

#include "stringhash.h"

#include <kemro/utils/libintl.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <mutex>

namespace kemro {
namespace {

class GettextManager {
public:
    void addDomain(const char *domain, const char *directory) {
        const std::lock_guard lock(mutex_);
        if (domains_.contains(domain)) {
            return;
        }
        if (!directory) {
            directory = StandardPath::kemroPath("localedir");
        }
        libintllite::bindtextdomain(domain, directory);
        libintllite::bind_textdomain_codeset(domain, "UTF-8");
        domains_.emplace(domain);
        KEMRO_LOG(Debug) << "Add gettext domain " << domain << " at " << directory;
    }

private:
    std::mutex mutex_;
    StringSet domains_;
};

/// Made on first use and never destroyed, so that static objects can translate at any time.
GettextManager &gettextManager() {
    static auto &manager = *new GettextManager;
    return manager;
}

} // namespace

void registerDomain(const char *domain, const char *directory) {
    if (domain) {
        gettextManager().addDomain(domain, directory);
    }
}

const char *translateDomain(const char *domain, const char *message) {
    registerDomain(domain, nullptr);
    return libintllite::dgettext(domain, message);
}

std::string translateDomain(const char *domain, const std::string &message) {
    return translateDomain(domain, message.c_str());
}

const char *translateDomainCtx(const char *domain, const char *context, const char *message) {
    // This is how catalogues store a message that has a context.
    const auto key = stringutils::concat(context, "\x04", message);
    const char *translation = translateDomain(domain, key.c_str());
    return translation == key.c_str() ? message : translation;
}

std::string translateDomainCtx(const char *domain, const char *context,
                               const std::string &message) {
    return translateDomainCtx(domain, context, message.c_str());
}

const char *translate(const char *message) { return translateDomain(nullptr, message); }

std::string translate(const std::string &message) { return translateDomain(nullptr, message); }

const char *translateCtx(const char *context, const char *message) {
    return translateDomainCtx(nullptr, context, message);
}

std::string translateCtx(const char *context, const std::string &message) {
    return translateDomainCtx(nullptr, context, message);
}

} // namespace kemro
