#pragma once
// How the dialogue asks: a question from row 21 in the prompt colour (not displayed while a line
// typed ahead is answering the questions), its answer read on row 23, and the confirmations and
// notices that follow it.
#include <cstdint>
#include <string_view>

#include "dialogue/ask_response.h"
#include "screen/text_screen.h"

namespace hydral {

// Records 1..count of MessageLines from `row` (opened, so it and the rows below are cleared) in
// the prompt colour, then the foreground colour again; the next answer is prompted for. Callers
// show it only while input.questionsShown().
void showQuestion(AnswerReader& input, int count, int row = kQuestionRow);

// A question of one line, shown only while input.questionsShown().
void showQuestion(AnswerReader& input, std::string_view text);

// The one-line question, then its answer.
Answer askQuestion(AnswerReader& input, std::string_view text, HelpPage help, std::int16_t low,
                   std::int16_t high);

// A confirmation or notice: `row` opened (it and the rows below are cleared), records 1..count of
// MessageLines in `colour`, then the foreground colour again.
void showNotice(AnswerReader& input, int row, int colour, int count);

}  // namespace hydral
