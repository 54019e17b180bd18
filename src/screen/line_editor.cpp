#include "screen/line_editor.h"

#include <algorithm>
#include <cstring>

#include "platform/keys.h"

namespace hydral {

namespace {

constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;

int previousSlot(int slot) {
    return slot == 1 ? kHistorySlots : slot - 1;
}
int nextSlot(int slot) {
    return slot == kHistorySlots ? 1 : slot + 1;
}

class Edit {
  public:
    Edit(TextRows& rows, LineHistory& history, LineBuffer& buffer, int maxLength, int length,
         int position)
        : rows_(rows),
          history_(history),
          buffer_(buffer),
          maxLength_(maxLength),
          length_(length),
          position_(position) {}

    void run(LineBuffer& saveArea);
    int length() const { return length_; }

  private:
    char& at(int k) { return buffer_[static_cast<std::size_t>(k - 1)]; }
    void redraw();
    // Draws characters from..to of the buffer at the pen (the cursor cell).
    void drawRange(int from, int to) { rows_.drawChars(&at(from), to - from + 1); }

    // Each returns true when the key ends the edit.
    bool onCharacter(int code);
    bool onExtended(int code);
    void typeCharacter(char c);
    void backspace();
    void deleteAtCursor();
    void recall(int slot);
    void previousLine();
    void nextLine();
    void endWithWord(const char* word);
    void storeAcceptedLine();

    TextRows& rows_;
    LineHistory& history_;
    LineBuffer& buffer_;
    const int maxLength_;
    int length_;
    int position_;
    int entryLength_ = 0;
    int entryPosition_ = 1;
    const LineBuffer* saveArea_ = nullptr;
    int c0_ = 1;
    int r0_ = 1;
    bool insertMode_ = false;
};

void Edit::run(LineBuffer& saveArea) {
    if (position_ < 1)
        position_ = 1;
    else if (position_ > maxLength_)
        position_ = maxLength_;
    entryLength_ = length_;
    entryPosition_ = position_;
    saveArea = buffer_;
    saveArea_ = &saveArea;
    c0_ = rows_.screen().cursorColumn;
    r0_ = rows_.screen().cursorRow;
    rows_.kit().keys().lineStarts();
    history_.browseIndex = history_.historyWriteIndex;
    history_.slot(history_.historyWriteIndex).length = 0;
    redraw();

    for (;;) {
        rows_.setTextCursor(c0_ + position_ - 1, r0_);
        const KeyCode key = readKey(rows_.kit());
        if (key.extended ? onExtended(key.code) : onCharacter(key.code)) break;
    }
    position_ = 1;
    rows_.disableCursor();
}

// The whole field is drawn, blanks included, over whatever stood there.
void Edit::redraw() {
    if (length_ < maxLength_) std::fill(buffer_.begin() + length_, buffer_.end(), ' ');
    insertMode_ = false;
    rows_.setTextCursor(c0_, r0_);
    rows_.drawChars(buffer_.data(), maxLength_);
    rows_.enableCursor();
}

bool Edit::onCharacter(int code) {
    if (code >= kFirstPrintable && code <= kLastPrintable) {
        typeCharacter(static_cast<char>(code));
        return false;
    }
    switch (code) {
        case charcode::kBackspace:
            backspace();
            return false;
        case charcode::kEnter:
            if (length_ > 0) storeAcceptedLine();
            return true;
        case charcode::kCtrlX:  // empty the field
            length_ = 0;
            position_ = 1;
            redraw();
            return false;
        case charcode::kCtrlV:  // cut the text from the cursor to the end
            length_ = position_ - 1;
            redraw();
            return false;
        case charcode::kCtrlR:  // start the edit over
            length_ = entryLength_;
            position_ = entryPosition_;
            buffer_ = *saveArea_;
            redraw();
            return false;
        default:
            return false;
    }
}

bool Edit::onExtended(int code) {
    if ((code >= scan::kF1 && code <= scan::kF10) || code == scan::kCtrlF1) {
        endWithWord("");
        return true;
    }
    switch (code) {
        case scan::kPageUp:
            endWithWord(kAnswerWordUp);
            return true;
        case scan::kPageDown:
            endWithWord(kAnswerWordDown);
            return true;
        case scan::kRight:  // may move into the blanks past the end of the text
            if (position_ < maxLength_) ++position_;
            return false;
        case scan::kLeft:
            if (position_ > 1) --position_;
            return false;
        case scan::kEnd:
            position_ = length_ == maxLength_ ? length_ : length_ + 1;
            return false;
        case scan::kHome:
            position_ = 1;
            return false;
        case scan::kInsert:
            insertMode_ = !insertMode_;
            return false;
        case scan::kDelete:
            deleteAtCursor();
            return false;
        case scan::kUp:
            previousLine();
            return false;
        case scan::kDown:
            nextLine();
            return false;
        default:
            return false;
    }
}

void Edit::typeCharacter(char c) {
    if (insertMode_ && position_ <= length_) {
        if (length_ == maxLength_) --length_;  // the last character falls off
        for (int k = length_; k >= position_; --k) at(k + 1) = at(k);
        ++length_;
        at(position_) = c;
        drawRange(position_, length_);
    } else {
        // Overwrite, or the cursor past the end: the blanks between the old end and the cursor
        // become part of the text.
        at(position_) = c;
        drawRange(position_, position_);
        if (length_ < position_) length_ = position_;
    }
    if (position_ < maxLength_) ++position_;
}

void Edit::backspace() {
    if (position_ == 1) return;
    if (position_ > length_ + 1) {
        // The cursor stands in the blanks two or more places past the end (reached with Right):
        // there is no character before it to remove, so it only moves left, and the text and
        // its length stay as they are.
        --position_;
        rows_.cursorLeft();
        return;
    }
    const int oldLength = length_;
    for (int k = position_; k <= length_; ++k) at(k - 1) = at(k);
    at(length_) = ' ';
    --position_;
    --length_;
    rows_.cursorLeft();
    // The shifted tail and one blank that wipes the old last character.
    drawRange(position_, oldLength);
}

void Edit::deleteAtCursor() {
    if (position_ > length_) return;
    const int oldLength = length_;
    for (int k = position_ + 1; k <= length_; ++k) at(k - 1) = at(k);
    at(length_) = ' ';
    --length_;
    drawRange(position_, oldLength);
}

void Edit::recall(int slot) {
    const HistoryLine& line = history_.slot(slot);
    length_ = std::min<int>(line.length, maxLength_);
    buffer_.fill(' ');
    std::copy_n(line.text.begin(), length_, buffer_.begin());
    position_ = 1;
    redraw();
}

void Edit::previousLine() {
    const int p = previousSlot(history_.browseIndex);
    if (history_.slot(p).length == 0) return;  // the oldest line is reached
    history_.browseIndex = static_cast<std::int16_t>(p);
    recall(p);
}

void Edit::nextLine() {
    if (history_.browseIndex == history_.historyWriteIndex) return;
    history_.browseIndex = static_cast<std::int16_t>(nextSlot(history_.browseIndex));
    if (history_.browseIndex == history_.historyWriteIndex) {
        // Down past the newest line gives an empty field.
        length_ = 0;
        position_ = 1;
        redraw();
        return;
    }
    recall(history_.browseIndex);
}

void Edit::endWithWord(const char* word) {
    buffer_.fill(' ');
    std::copy_n(word, std::strlen(word), buffer_.begin());
    length_ = kAnswerWordLength;
}

// A line entered twice in a row is stored once.
void Edit::storeAcceptedLine() {
    const HistoryLine& latest = history_.slot(previousSlot(history_.historyWriteIndex));
    const int stored = std::min(length_, kLineLength);
    if (latest.length == length_ &&
        std::equal(buffer_.begin(), buffer_.begin() + stored, latest.text.begin()))
        return;
    HistoryLine& slot = history_.slot(history_.historyWriteIndex);
    slot.text.fill(' ');
    std::copy_n(buffer_.begin(), stored, slot.text.begin());
    slot.length = static_cast<std::int16_t>(stored);
    history_.historyWriteIndex = static_cast<std::int16_t>(nextSlot(history_.historyWriteIndex));
}

}  // namespace

KeyCode readKey(Kit& kit) {
    KeyEvent event;
    kit.keyEvent(true, event);
    const bool extended = isExtendedKey(event);
    return {extended ? event.scanCode : event.charCode, extended};
}

void editLine(TextRows& rows, LineHistory& history, LineBuffer& buffer, std::int16_t maxLength,
              std::int16_t& length, std::int16_t& position, LineBuffer& saveArea) {
    // Outside these bounds the field would reach past the 80-character buffer; the rest of the
    // program relies on 0 <= length <= maxLength.
    const int field = std::clamp<int>(maxLength, 1, kLineLength);
    const int startLength = std::clamp<int>(length, 0, field);
    Edit edit(rows, history, buffer, field, startLength, position);
    edit.run(saveArea);
    length = static_cast<std::int16_t>(edit.length());
    position = 1;
}

}  // namespace hydral
