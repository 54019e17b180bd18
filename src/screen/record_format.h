#pragma once
// Record formatting: the edit descriptors the dialogue formats its messages with, as a Fortran
// compiler (gfortran) writes them.
//   Iw    a whole number right-aligned in w columns; Iw.m with at least m digits, zero-padded
//         (I2.2 of 6 is "06"; I2.0 of 0 is blank)
//   Fw.d  the value rounded to d decimals (exact binary value, ties to even), right-aligned in w
//         columns, always with its decimal point; a leading zero only when there is room
//         (F4.2 of 0.125 is "0.12", F3.2 is ".12"); the sign of a negative value is kept even
//         when it rounds to zero (F5.0 of -0.4 is "  -0.")
//   Aw    a text in w columns: cut to its first w characters, or right-aligned
//   Tn, nX   move to column n, or n columns on, within the record; skipped columns stay blank
// A value too wide for its field is w asterisks. NaN shows as "NaN", an infinity as "Infinity"
// or "Inf" (with "-" when negative), whichever fits, else asterisks. A width of 0 means as many
// columns as the value needs.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/message_lines.h"

namespace hydral {

std::string formatI(long long value, int width, int minDigits = 1);
std::string formatF(double value, int width, int decimals);
std::string formatA(std::string_view text, int width);

// One formatted output statement into fixed-length records, like a WRITE into an internal file:
// it starts at record 1, column 1; every record it reaches is first filled with blanks; next()
// is the record separator "/"; records it never reaches keep what they held.
//
//     RecordWriter(lines).x(1).text("Factor ").i(3, f).text(" =").f(8, 2, value);
//
// A statement never writes outside its storage: characters past the end of a record and records
// past the last are dropped.
class RecordWriter {
  public:
    explicit RecordWriter(MessageLines& lines);
    // storage holds recordCount records of recordLength characters, one after the other.
    RecordWriter(std::span<char> storage, int recordLength);

    RecordWriter& text(std::string_view literal);
    RecordWriter& i(int width, long long value, int minDigits = 1);  // Iw, Iw.m
    RecordWriter& f(int width, int decimals, double value);
    RecordWriter& a(int width, std::string_view value);
    RecordWriter& t(int column);  // Tn: to column n (from 1)
    RecordWriter& x(int n);       // nX
    RecordWriter& next();         // "/": on to the start of the next record

    // The number of records the statement has reached so far, the last one available at most:
    // the n of showLines(1, n).
    int records() const;
    // The columns of the present record up to where the statement stands: the used length of a
    // record written from its start.
    int column() const { return position_; }

  private:
    void startRecord();
    void put(std::string_view characters);

    std::span<char> storage_;
    int recordLength_ = 0;
    int recordCount_ = 0;
    int record_ = 1;     // from 1
    int position_ = 0;   // from 0
    std::string field_;  // the field being written, kept for the next one
};

}  // namespace hydral
