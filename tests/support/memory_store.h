#pragma once
// A kept text in memory, for the tests of a saved session; it can be told to refuse writes from
// some point on (a full disk).
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text_store.h"

namespace hydral::testing {

class MemoryStore final : public TextStore {
  public:
    explicit MemoryStore(std::string text = "") : text(std::move(text)) {}
    bool append(std::string_view piece) override {
        if (full) return false;
        text += piece;
        return true;
    }
    bool truncate(std::size_t size) override {
        text.resize(std::min(size, text.size()));
        return true;
    }
    std::string text;
    bool full = false;
};

}  // namespace hydral::testing
