// LocaleDir, a scratch locale directory of compiled catalogues, and ScopedCatalogue.
#pragma once

#include <kemro/testing/tempdir.h>

#include <string>

namespace kemro::test {

/// A scratch locale directory whose catalogues are compiled by `msgfmt`.
class LocaleDir : public TempDir {
public:
    /// Compiles .po entries, to which it adds a header, and returns the path of the catalogue.
    std::string add(const std::string &language, const std::string &domain,
                    const std::string &entries, const std::string &msgfmtOptions = "") const;

    /// Makes the C library translate too, which it does only in a locale other than "C".
    bool enableSystemTranslations() const;
};

/// Translates a domain from a locale directory for as long as it lives, also when the domain was
/// bound to another directory before, which lasts for the life of the process; then leaves it
/// with no catalogue. The catalogue is of the language that `LANGUAGE` names when it is made.
class ScopedCatalogue {
public:
    ScopedCatalogue(const char *domain, const std::string &directory);
    ~ScopedCatalogue();

    ScopedCatalogue(const ScopedCatalogue &) = delete;
    ScopedCatalogue &operator=(const ScopedCatalogue &) = delete;

private:
    const char *domain_;
};

/// One .po entry. The texts must need no escaping.
std::string poEntry(const std::string &message, const std::string &translation,
                    const std::string &context = "");

} // namespace kemro::test
