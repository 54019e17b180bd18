/*
 * Nothing here blocks: frames are only counted, and closing again changes nothing.
 */
#include "platform/headless_display.h"

namespace hydral {

void HeadlessDisplay::present(const Framebuffer&) {
    ++presents_;
}

KeyInput HeadlessDisplay::readKey(bool wait) {
    return wait ? interruptInput() : noInput();
}

void HeadlessDisplay::close() noexcept {
    closed_ = true;
}

}  // namespace hydral
