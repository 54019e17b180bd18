#pragma once
// What a display does, and nothing more: present the framebuffer, deliver keys, report an
// interrupt, and give the user back a clean text state. Everything drawn is the kit's business.
#include <string>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/keys.h"

namespace hydral {

class Display {
  public:
    virtual ~Display() = default;

    // Shows the frame. Called by the kit before every key wait and at most about every 16 ms while
    // drawing goes on. The caller owns the framebuffer; it is only read during the call.
    virtual void present(const Framebuffer& frame) = 0;

    // Returns the next key. With wait set, blocks until a key or an interrupt arrives; without it,
    // returns InputKind::None when no key is pending. Never echoes.
    virtual KeyInput readKey(bool wait) = 0;

    // Back to a clean text state (window closed, terminal restored, screen blank). Called by the
    // orderly exit, by the interrupt road and by the display's destructor, so it is safe to call
    // again and never throws.
    virtual void close() noexcept = 0;

    // What the frame shows in pixels, said in words (the run chart after a run): lines for text
    // rows firstRow (1..25) on. A display that shows the pixels has no need of it and ignores it
    // (the default); one that cannot may show the lines over those rows for as long as their text
    // cells stay as they are in frame. Called after the drawing, before the frame's key wait.
    virtual void describe(const Framebuffer& frame, int firstRow,
                          const std::vector<std::string>& lines) {
        (void)frame;
        (void)firstRow;
        (void)lines;
    }
};

}  // namespace hydral
