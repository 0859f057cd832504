// Loading the interface library for other programs the way an outside program does.
// The platform is one shared library per process, so the machine root, identity,
// heap hooks and registered doubles a test sets reach the loaded library too.

#include "tests/support/exc_library_fixture.h"

#include "platform/modules.h"

void LoadedExcLibraryTest::TearDown() {
    if (library_ != nullptr) FreeExcLibrary();
    MachineTest::TearDown();
}

HANDLE LoadedExcLibraryTest::InstallAndLoad(LineoModel model, Brand brand, const std::u16string& printerName) {
    HANDLE printer = InstallPrinter(model, brand, printerName);
    if (printer == nullptr) return nullptr;
    return LoadExcLibrary() != nullptr ? printer : nullptr;
}

HMODULE LoadedExcLibraryTest::LoadExcLibrary() {
    RegisterOwnLibraries();
    std::u16string path = std::u16string(kDriverFilesFolder) + u"\\" + kApiLibraryFile;
    HMODULE library = LoadLibraryW(path.c_str());
    if (library == nullptr) {
        ADD_FAILURE() << "loading the interface library for other programs failed with " << GetLastError();
        return nullptr;
    }
    if (library_ != nullptr) FreeLibrary(library_);  // one reference held at a time
    library_ = library;
    return library;
}

BOOL LoadedExcLibraryTest::FreeExcLibrary() {
    HMODULE library = library_;
    library_ = nullptr;
    return library != nullptr && FreeLibrary(library);
}

FARPROC LoadedExcLibraryTest::ExportAddress(const char* name) {
    if (library_ == nullptr) {
        ADD_FAILURE() << "the interface library is not loaded; cannot resolve " << name;
        return nullptr;
    }
    FARPROC address = GetProcAddress(library_, name);
    if (address == nullptr) ADD_FAILURE() << "the interface library exports no " << name;
    return address;
}
