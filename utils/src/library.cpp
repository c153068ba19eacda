// Dynamic libraries: loading with hints, symbols, and checking a file before mapping it.

#include <kemro/utils/library.h>

#include "readfile.h"

#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kemro {
namespace {

int dlopenMode(Flags<LibraryLoadHint> hints) {
    using enum LibraryLoadHint;
    // Local is spelled out, because macOS makes symbols global by default.
    return (hints.test(ResolveAllSymbols) ? RTLD_NOW : RTLD_LAZY) |
           (hints.test(PreventUnload) ? RTLD_NODELETE : 0) |
           (hints.test(ExportExternalSymbols) ? RTLD_GLOBAL : RTLD_LOCAL);
}

bool readAt(int fd, void *buffer, std::size_t size, off_t offset) {
    return pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

/// Whether every loadable segment of an ELF file lies within its `size` bytes. The loader maps
/// them, and touching a page past the end of a file kills the process.
bool segmentsFit(int fd, std::uint64_t size) {
    ElfW(Ehdr) header{};
    if (!readAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        // Not for this loader; it refuses such a file itself.
        return true;
    }
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readAt(fd, &segment, sizeof segment,
                    static_cast<off_t>(header.e_phoff + i * sizeof segment))) {
            return false;
        }
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)) {
            return false;
        }
    }
    return true;
}

/// Why the file at `path` must not be given to the loader; empty when it may.
std::string unloadableReason(const std::string &path) {
    // A file name alone is looked up by the loader in its own search path.
    if (path.find('/') == std::string::npos) {
        return {};
    }
    // Without blocking, since a named pipe would wait for a writer.
    const auto fd = UnixFD::own(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.isValid() || fstat(fd.fd(), &status) != 0) {
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        return path + ": not a regular file";
    }
    if (!segmentsFit(fd.fd(), static_cast<std::uint64_t>(status.st_size))) {
        return path + ": file is truncated";
    }
    return {};
}

} // namespace

class LibraryPrivate {
public:
    explicit LibraryPrivate(std::string path) : path(std::move(path)) {}

    void recordLoaderError() {
        const char *text = dlerror();
        error = text ? text : "";
    }

    std::optional<std::string> readFile() {
        const UniqueFilePtr file(std::fopen(path.c_str(), "rb"));
        auto contents = file ? readWholeFile(file.get()) : std::nullopt;
        if (!contents) {
            error = std::strerror(errno);
        }
        return contents;
    }

    std::string path;
    UniqueCPtr<void, dlclose> handle;
    std::string error;
};

Library::Library(std::string path) : d_(std::make_unique<LibraryPrivate>(std::move(path))) {}

Library::~Library() = default;
Library::Library(Library &&other) noexcept = default;
Library &Library::operator=(Library &&other) noexcept = default;

bool Library::load(Flags<LibraryLoadHint> hints) {
    if (auto reason = unloadableReason(d_->path); !reason.empty()) {
        d_->error = std::move(reason);
        return false;
    }
    void *handle = dlopen(d_->path.empty() ? nullptr : d_->path.c_str(), dlopenMode(hints));
    if (!handle) {
        d_->recordLoaderError();
        return false;
    }
    d_->handle.reset(handle);
    return true;
}

bool Library::loaded() const { return d_->handle != nullptr; }

bool Library::unload() {
    if (!loaded()) {
        return false;
    }
    void *handle = d_->handle.release();
    if (dlclose(handle) != 0) {
        d_->recordLoaderError();
        d_->handle.reset(handle);
        return false;
    }
    return true;
}

void *Library::resolve(const char *name) {
    // Given a null handle, some loaders search the whole process instead of failing.
    if (!loaded()) {
        d_->error = "Library is not loaded";
        return nullptr;
    }
    void *symbol = dlsym(d_->handle.get(), name);
    if (!symbol) {
        d_->recordLoaderError();
    }
    return symbol;
}

bool Library::findData(const char *slot, const char *magic, std::size_t magicLength,
                       const std::function<void(const char *data)> &parser) {
    const auto parseAfterMagic = [&](const char *found) {
        if (!found || !parser) {
            return false;
        }
        parser(found + magicLength);
        return true;
    };
    if (loaded()) {
        const auto *symbol = static_cast<const char *>(resolve(slot));
        const bool hasMagic = symbol && std::mismatch(magic, magic + magicLength, symbol).first ==
                                            magic + magicLength;
        return hasMagic && parseAfterMagic(symbol);
    }
    // Read rather than mapped, so that a NUL stops the parser at the end of the file.
    const auto contents = d_->readFile();
    return contents &&
           parseAfterMagic(stringutils::backwardSearch(contents->c_str(), contents->size(), magic,
                                                       magicLength, contents->size()));
}

std::string Library::error() const { return d_->error; }

const std::string &Library::path() const { return d_->path; }

bool Library::isNewNamespaceSupported() { return false; }

} // namespace kemro
