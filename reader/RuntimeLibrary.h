// A shared library opened at run time, and functions looked up in it: for libraries
// that most runs never need, so that they cost nothing until they are first used.
// POSIX only (dlopen).
#pragma once

#include <dlfcn.h>

namespace velmora {

class TRuntimeLibrary {
public:
    // Opens the library by its file name (the dynamic linker's search); it stays loaded.
    explicit TRuntimeLibrary(const char* FileName) : FHandle(::dlopen(FileName, RTLD_NOW | RTLD_LOCAL)) {}

    // Sets Pointer to the library's Symbol (a function, or a variable's address); null
    // when the library or the symbol is missing.
    template <class TPointer>
    void Load(TPointer& Pointer, const char* Symbol) {
        Pointer = FHandle ? reinterpret_cast<TPointer>(::dlsym(FHandle, Symbol)) : nullptr;
        FComplete = FComplete && Pointer != nullptr;
    }

    // Was the library opened, and every symbol asked for found?
    bool Complete() const { return FHandle && FComplete; }

private:
    void* FHandle;
    bool FComplete = true;
};

}  // namespace velmora
