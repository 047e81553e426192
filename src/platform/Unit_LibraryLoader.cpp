#include "Unit_LibraryLoader.h"

#include "Unit_FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

std::unique_ptr<TLoadedLibrary> TLoadedLibrary::LoadFromImage(const QByteArray& aImage, QString& aError) {
    const int fd = ::memfd_create("signed-library", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        aError = QStringLiteral("memfd_create: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    if (!WriteAll(fd, aImage) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        aError = QStringLiteral("sealing the image: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        aError = QString::fromLocal8Bit(::dlerror());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TLoadedLibrary>(new TLoadedLibrary(fd, handle));
}

TLoadedLibrary::~TLoadedLibrary() {
    ::dlclose(mHandle);
    ::close(mImageFd);
}

void* TLoadedLibrary::Symbol(const char* aName) const {
    return ::dlsym(mHandle, aName);
}
