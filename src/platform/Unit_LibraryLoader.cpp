#include "Unit_LibraryLoader.h"

#include "Unit_FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QByteArray ImagePath(int aFd) {
    return "/proc/self/fd/" + QByteArray::number(aFd);
}

} // namespace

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
    const QByteArray path = ImagePath(fd);
    // The loader knows libraries by path: one still resident under this name would be handed out in place of the
    // image just checked.
    if (void* resident = ::dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD)) {
        ::dlclose(resident);
        aError = QStringLiteral("another library is loaded as ") + QString::fromLatin1(path);
        ::close(fd);
        return nullptr;
    }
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
    // A library can stay resident after dlclose (thread-local objects with destructors pin it); it is then still
    // known by its descriptor's path, so the descriptor stays open and its number is never given to another image.
    if (void* resident = ::dlopen(ImagePath(mImageFd).constData(), RTLD_LAZY | RTLD_NOLOAD)) {
        ::dlclose(resident);
        return;
    }
    ::close(mImageFd);
}

void* TLoadedLibrary::Symbol(const char* aName) const {
    return ::dlsym(mHandle, aName);
}
