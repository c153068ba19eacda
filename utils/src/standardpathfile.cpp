// Files opened through the standard paths, and temporary files renamed into place.

#include <kemro/utils/standardpath.h>

#include <kemro/internal/atomicsave.h>

namespace kemro {

StandardPathFile::~StandardPathFile() = default;

int StandardPathFile::release() noexcept {
    path_.clear();
    return fd_.release();
}

StandardPathTempFile::~StandardPathTempFile() { close(); }

StandardPathTempFile &StandardPathTempFile::operator=(StandardPathTempFile &&other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::move(other.fd_);
        path_ = std::move(other.path_);
        tempPath_ = std::move(other.tempPath_);
    }
    return *this;
}

int StandardPathTempFile::close() noexcept {
    if (!isValid()) {
        return -1;
    }
    return atomicsave::commit(release(), tempPath_, path_) ? 0 : -1;
}

int StandardPathTempFile::removeTemp() noexcept {
    if (!isValid()) {
        return -1;
    }
    return atomicsave::discard(release(), tempPath_) ? 0 : -1;
}

} // namespace kemro
