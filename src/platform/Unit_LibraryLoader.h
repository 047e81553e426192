#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Stand-in for loading a library and finding its functions: loads an ELF shared object from bytes that the caller
// has already checked, through a sealed in-memory file, so what runs is exactly what was checked even when the file
// on disk changes meanwhile.
class TLoadedLibrary {
public:
    // Null when the image cannot be loaded; aError then says why.
    static std::unique_ptr<TLoadedLibrary> LoadFromImage(const QByteArray& aImage, QString& aError);
    ~TLoadedLibrary();
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

    // The address of an exported symbol; null when there is none.
    void* Symbol(const char* aName) const;

private:
    TLoadedLibrary(int aImageFd, void* aHandle) : mImageFd(aImageFd), mHandle(aHandle) {}

    // Kept open while loaded, and for good when the library stays resident: the loader knows the library by this
    // descriptor's path, which must not be reused.
    int mImageFd;
    void* mHandle;
};
