#pragma once
// SDL, loaded when a window is first wanted: the program does not link it, so the terminal,
// the headless display and the batch never map it nor the sixty libraries it brings (X, Wayland,
// sound), and a machine without it still runs everything but the window. Private to the window
// display (and its tests).
#include <SDL.h>

#include <string>

namespace hydral {

// The SDL functions the window display calls, each under its name without the SDL_ prefix.
#define HYDRAL_SDL_FUNCTIONS(X) \
    X(CreateRenderer)           \
    X(CreateTexture)            \
    X(CreateWindow)             \
    X(DestroyRenderer)          \
    X(DestroyTexture)           \
    X(DestroyWindow)            \
    X(GL_GetProcAddress)        \
    X(GetCurrentVideoDriver)    \
    X(GetDisplayUsableBounds)   \
    X(GetError)                 \
    X(GetRendererInfo)          \
    X(GetRendererOutputSize)    \
    X(GetWindowDisplayIndex)    \
    X(GetWindowID)              \
    X(InitSubSystem)            \
    X(LockTexture)              \
    X(PollEvent)                \
    X(Quit)                     \
    X(QuitSubSystem)            \
    X(RenderClear)              \
    X(RenderCopy)               \
    X(RenderPresent)            \
    X(SetHint)                  \
    X(SetRenderDrawColor)       \
    X(SetWindowSize)            \
    X(SetWindowTitle)           \
    X(StartTextInput)           \
    X(UnlockTexture)            \
    X(WaitEventTimeout)

struct SdlLibrary {
#define HYDRAL_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    HYDRAL_SDL_FUNCTIONS(HYDRAL_SDL_POINTER)
#undef HYDRAL_SDL_POINTER
};

// The library's name as its runtime package installs it.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// SDL's functions, loaded on the first call and kept for the life of the process (SDL is never
// unloaded: its threads and X connections would outlive their code). Null, with a one-line
// message, when SDL is not installed or lacks one of them; every later call says the same.
const SdlLibrary* loadSdl(std::string& error);

}  // namespace hydral
