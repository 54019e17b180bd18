#ifdef HYDRAL_HAVE_SDL2
#include "platform/sdl_library.h"

#include <dlfcn.h>

namespace hydral {

namespace {

struct Loaded {
    SdlLibrary functions;
    std::string error;  // empty when every function was found
};

template <typename Function>
bool bind(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function != nullptr) return true;
    error = std::string("cannot open a window: ") + kSdlLibraryName + " has no " + name +
            " (SDL 2.0.5 or later is needed)";
    return false;
}

Loaded load() {
    Loaded loaded;
    // RTLD_LOCAL: SDL's symbols serve us through the table only; nothing else binds to them.
    void* handle = ::dlopen(kSdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        loaded.error = std::string("cannot open a window: SDL 2 is not installed (") +
                       (why != nullptr ? why : kSdlLibraryName) + ")";
        return loaded;
    }
#define HYDRAL_SDL_BIND(name)                                               \
    if (!bind(handle, "SDL_" #name, loaded.functions.name, loaded.error)) { \
        ::dlclose(handle);                                                  \
        return loaded;                                                      \
    }
    HYDRAL_SDL_FUNCTIONS(HYDRAL_SDL_BIND)
#undef HYDRAL_SDL_BIND
    return loaded;
}

}  // namespace

const SdlLibrary* loadSdl(std::string& error) {
    // Loaded once: a second dlopen would only count up the same handle.
    static const Loaded loaded = load();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace hydral
#endif
