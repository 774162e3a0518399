// records/engines/csv_transfer.h: the file in use's records out to a CSV file and back in.
// CSV files are UTF-8; stored texts are decoded from the data code page on the
// way out and encoded into it on the way in.
#pragma once
#include <string>

#include "cmdline/command_line.h"
#include "datafile/data_file.h"
#include "datafile/rewrite.h"
#include "platform/text.h"

namespace records {

// A field's value as a CSV value: texts decoded from the data code page without
// their trailing blanks, numbers as LIST shows them, raw bytes as hexadecimal digits.
std::string csv_value_text(const datafile::FieldDescriptor& field, const uint8_t* record);

// Names the CSV file of typed (".CSV" when it has no extension) into name and
// begins its rewrite, asking before an existing file is replaced ("File name
// expected...." when typed is empty). False when the command stops.
bool begin_csv_file(datafile::DataFile& file, const Str& typed, std::string& name, datafile::Rewrite& csv);

// COPY TO name CSV [FIELD list] [scope] [FOR c], the TO and CSV words already cut
// out of rest: a header row of the field names, then one row per qualifying record, the
// fields in structure order; texts without their trailing blanks, numbers as
// decimal text (reals in the shortest text that reads back to the stored value).
// `name` gets ".CSV" when it has no extension and is replaced only after a
// question, whole, as every destination.
void copy_to_csv(datafile::DataFile& file, const Str& typed, const cmdline::ArgumentText& rest);

// APPEND FROM name CSV [scope] [FOR c], FROM name and CSV already cut out of rest. The
// header row names the columns, each matched to the field of exactly that name,
// else to the one field it names ignoring case; columns no field has are named
// once and skipped, fields no column has get their empty value. Every value is
// converted as MODIFY converts a text (numbers read by the field's own reader and
// range checked, a fraction refused for a whole-number field, texts encoded into
// the data code page and refused when longer than the field). The first bad value stops the import with its field and line, and
// then nothing is added: every row is checked before the first is written.
void append_from_csv(datafile::DataFile& file, const Str& typed, const cmdline::ArgumentText& rest, bool is_journal_on);

}  // namespace records
