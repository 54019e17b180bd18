/*
 * Puts one-line or longer prompts into a cleared text window and collects the typed reply. The
 * text overload fills record 1 of the shared message lines, which the count overload then draws.
 */
#include "dialogue/questions.h"

#include "screen/record_format.h"

namespace hydral {

void showQuestion(AnswerReader& input, int count, int row) {
    TextRows& rows = input.rows();
    rows.openTextWindow(row);
    rows.setTextColour(input.colours().prompt);
    rows.showLines(1, count);
    rows.setTextColour(input.colours().foreground);
    input.promptNextAnswer();
}

void showQuestion(AnswerReader& input, std::string_view text) {
    if (!input.questionsShown()) return;
    RecordWriter(input.rows().lines()).text(text);
    showQuestion(input, 1);
}

Answer askQuestion(AnswerReader& input, std::string_view text, HelpPage help, std::int16_t low,
                   std::int16_t high) {
    showQuestion(input, text);
    // The reply is read even when the question was not drawn, since a line typed ahead still has
    // to supply it.
    return input.askResponse(help, low, high);
}

void showNotice(AnswerReader& input, int row, int colour, int count) {
    TextRows& rows = input.rows();
    rows.openTextWindow(row);
    rows.setTextColour(colour);
    rows.showLines(1, count);
    rows.setTextColour(input.colours().foreground);
}

}  // namespace hydral
