// The catalogue reader under the standard C names, for platforms whose C library lacks them.

#include <kemro/utils/libintl.h>

extern "C" {

KEMRO_EXPORT int bindtextdomain(const char *domain, const char *directory) {
    return libintllite::bindtextdomain(domain, directory);
}

KEMRO_EXPORT const char *bind_textdomain_codeset(const char *domain, const char *codeset) {
    return libintllite::bind_textdomain_codeset(domain, codeset);
}

KEMRO_EXPORT const char *textdomain(const char *domain) { return libintllite::textdomain(domain); }

KEMRO_EXPORT const char *gettext(const char *message) { return libintllite::gettext(message); }

KEMRO_EXPORT const char *dgettext(const char *domain, const char *message) {
    return libintllite::dgettext(domain, message);
}

KEMRO_EXPORT const char *ngettext(const char *message, const char *plural, unsigned long n) {
    return libintllite::ngettext(message, plural, n);
}

KEMRO_EXPORT const char *dngettext(const char *domain, const char *message, const char *plural,
                                   unsigned long n) {
    return libintllite::dngettext(domain, message, plural, n);
}

} // extern "C"
