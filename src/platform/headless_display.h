#pragma once
// The display with no device: nothing is shown and no key is ever typed. The key script is played
// by the kit in front of the display; once it is used up, a wait for a key is an interrupt, so a
// scripted session ends as the user's Control-C would end it.
#include "platform/display.h"

namespace hydral {

class HeadlessDisplay final : public Display {
  public:
    void present(const Framebuffer& frame) override;
    KeyInput readKey(bool wait) override;
    void close() noexcept override;

    // How often present was called (tests use it to see that the kit presents before waits).
    long presentCount() const { return presents_; }
    bool closed() const { return closed_; }

  private:
    long presents_ = 0;
    bool closed_ = false;
};

}  // namespace hydral
