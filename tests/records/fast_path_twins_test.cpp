// records/fast_path_twins_test.cpp: the data commands' fast paths against their
// plain twins, on random files of every field type: SORT's radix sort and runs
// against a stable comparison sort of the encoded keys, REPLACE's block write
// against writing each record on its own, and the kernel copies of COPY TO and
// APPEND FROM against the buffered copy that any FOR clause takes (FOR (1=1) lets
// every record through). A disagreement is shown with its seed and as few records
// as still show it.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "condition/condition.h"
#include "condition/random_conditions.h"
#include "datafile/data_fixture.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/destination.h"
#include "records/engines/list_layout.h"
#include "datafile/numbers.h"
#include "records/engines/record_sort.h"
#include "records/records_fixture.h"
#include "records/commands/replace_test_hooks.h"
#include "records/engines/sort_keys.h"
#include "platform/console.h"
#include "support/differential.h"

namespace {

using Lines = std::vector<std::string>;
using Record = std::vector<uint8_t>;
using random_conditions::fields;

const int length = random_conditions::record_length();

std::string bytes_of(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& record : records) bytes.append(record.begin(), record.end());
  return bytes;
}

// Records whose every field comes from one of a few made at random, so that keys
// and whole records repeat and a stable order shows; every other one then has one
// byte changed, so that keys also part at any byte.
std::vector<Record> random_records(uint64_t seed, size_t count) {
  random_conditions::Generator generator(seed);
  support::RoundRandom random(seed);
  std::vector<Record> pool;
  for (int k = 2 + static_cast<int>(seed % 3); k > 0; --k) pool.push_back(generator.record());
  std::vector<Record> records(count, Record(static_cast<size_t>(length)));
  for (Record& record : records) {
    for (size_t f = 0; f < fields.size(); ++f) {
      const int at = random_conditions::offset_of(f);
      std::copy_n(pool[random() % pool.size()].begin() + at, fields[f].size, record.begin() + at);
    }
    if (random() % 2) record[random() % record.size()] = static_cast<uint8_t>(random());
  }
  return records;
}

// Where two files of these records first differ: the record and field, or the
// sizes when one is the beginning of the other.
std::string first_difference(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  const size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<long>(common), b.begin()).first - a.begin());
  if (at == common) return a.size() == b.size() ? "the same bytes" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  size_t field = 0;
  while (field + 1 < fields.size() && random_conditions::offset_of(field + 1) <= static_cast<int>(at % length)) ++field;
  return "record " + std::to_string(at / length + 1) + ", field " + std::string(fields[field].name);
}

size_t field_index(std::string_view name) {
  size_t k = 0;
  while (k + 1 < fields.size() && fields[k].name != name) ++k;
  return k;
}

size_t pick_of(support::RoundRandom& random, std::initializer_list<size_t> choices) {
  return choices.begin()[random() % choices.size()];
}

class FastPathTwins : public fixture::DataTest {
 protected:
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(dir.write_file(name + ".str", datafile::structure_file_bytes(fields)));
    ASSERT_TRUE(dir.write_file(name + ".DAT", bytes));
  }
  std::string read(const std::string& name) { return dir.read_file(name + ".DAT"); }

  // {===== SORT

  struct SortCase {
    std::vector<Record> records;
    std::string keys, condition;
    int64_t budget_records = 0;
  };

  // The sort's output, or "(failed)".
  std::string sorted(const SortCase& c) {
    write("T", bytes_of(c.records));
    EXPECT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("T.DAT"), dir.file("T.str")));
    records::KeyList keys;
    EXPECT_TRUE(records::parse_keys(support::file_in_use().table, c.keys, true, keys));
    condition::Condition condition;
    if (!c.condition.empty()) condition = condition::compile(c.condition, support::file_in_use().table);
    uint8_t structure[datafile::max_fields * datafile::descriptor_size];
    int64_t size = 0;
    EXPECT_TRUE(records::structure_in_use_bytes(support::file_in_use(), structure, size));
    platform::remove_file(dir.file("O.DAT"));
    platform::remove_file(dir.file("O.str"));
    auto destination = std::make_unique<records::Destination>();
    EXPECT_TRUE(records::begin_destination(support::file_in_use(), dir.file("O"), structure, size, *destination));
    const int64_t budget = c.budget_records * (length + records::max_key_width + 32);
    const int64_t count = static_cast<int64_t>(c.records.size());
    bool is_sorted = records::sort_records(support::file_in_use(), records::RecordRange{0, count}, condition, keys, *destination, budget);
    is_sorted = is_sorted ? records::commit_destination(*destination) : (records::abandon_destination(*destination), false);
    datafile::file_closing(support::file_in_use());
    cmdline::is_error = false;
    return is_sorted ? read("O") : "(failed)";
  }

  // The same records through std::stable_sort of their encoded keys, after the
  // condition; "(failed)" where it fails at a record.
  std::string stably_sorted(const SortCase& c) {
    support::file_in_use().table = random_conditions::table();
    records::KeyList keys;
    EXPECT_TRUE(records::parse_keys(support::file_in_use().table, c.keys, true, keys));
    condition::Condition condition = condition::compile(c.condition, support::file_in_use().table);
    std::vector<std::pair<std::string, Record>> kept;
    for (size_t k = 0; k < c.records.size(); ++k) {
      condition::RecordView view{&support::file_in_use().table, c.records[k].data(), static_cast<int64_t>(k) + 1, nullptr};
      condition::Verdict verdict = condition::qualifies(condition, view);
      cmdline::is_error = false;
      if (verdict == condition::Verdict::failed) return "(failed)";
      if (verdict == condition::Verdict::no) continue;
      std::string key(static_cast<size_t>(keys.width), '\0');
      records::encode_key(keys, c.records[k].data(), reinterpret_cast<uint8_t*>(key.data()));
      kept.emplace_back(key, c.records[k]);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string bytes;
    for (const auto& [key, record] : kept) bytes.append(record.begin(), record.end());
    support::file_in_use() = datafile::DataFile{};
    return bytes;
  }

  // {===== REPLACE

  struct ReplaceCase {
    std::vector<Record> records;
    int64_t go = 0;  // GO first (0: not)
    std::string argument;
  };

  // What a REPLACE did: its lines and the position after it, and the data file.
  struct Replaced {
    std::string lines, data;
    bool operator==(const Replaced&) const = default;
  };
  Replaced replaced(const ReplaceCase& c, records::Command replace) {
    write("R", bytes_of(c.records));
    support::fresh_console(true);
    EXPECT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("R.DAT"), dir.file("R.str")));
    if (c.go > 0) records_fixture::run_command(records::go_command, std::to_string(c.go));
    records_fixture::run_command(replace, c.argument);
    Replaced outcome{"at " + std::to_string(datafile::data_position(support::file_in_use())) + ":", ""};
    for (const std::string& line : platform::virtual_console::lines()) outcome.lines += line + "|";
    datafile::file_closing(support::file_in_use());
    cmdline::is_error = false;
    outcome.data = read("R");
    return outcome;
  }

  // {===== COPY TO and APPEND FROM

  // The lines of a stream-mode run in the test's directory.
  std::string session(const std::string& input) {
    std::string lines;
    for (const std::string& line : records_fixture::stream_lines(dir.path(), input)) lines += line + "|";
    return lines;
  }
};

// An assignment for the field: a constant (in and out of its range), another
// field of its class, a term, a substring.
std::string assignment(support::RoundRandom& random, const datafile::FieldSpec& target) {
  auto any = [&](std::initializer_list<const char*> choices) { return std::string(choices.begin()[random() % choices.size()]); };
  auto field_of = [&](bool is_text) {
    std::vector<std::string> names;
    for (const datafile::FieldSpec& field : fields)
      if (datafile::is_text_type(field.type) == is_text) names.emplace_back(field.name);
    return names[random() % names.size()];
  };
  const bool is_text = datafile::is_text_type(target.type);
  std::string source;
  switch (random() % 4) {
    case 0:
      source = is_text ? any({"'abc'", "''", "'ABABABABABABABABABABAB'", "'\xE9t\xE9'"})
                       : any({"0", "1", "-1", "255", "256", "-32768", "32767", "65535", "65536", "2147483647",
                              "-2147483648", "0.5", "1.5", "1E38", "1E39", "$FF", "-$10"});
      break;
    case 1: source = field_of(is_text); break;
    case 2:
      source = is_text ? field_of(true) + any({"+", "-"}) + (random() % 2 ? field_of(true) : any({"'x'", "'A'"}))
                       : field_of(false) + any({"+", "-", "*", "/"}) + (random() % 2 ? field_of(false) : any({"1", "2"}));
      break;
    default: source = is_text ? any({"@(S2,2,3)", "@('abcdef',0,3)", "@(S3,250,10)"}) : field_of(false); break;
  }
  if (random() % 40 == 0) source = field_of(!is_text);  // of the other class: refused before any record
  return std::string(target.name) + " WITH " + source;
}

// Key lists of one to three fields, each ascending or descending; budgets of a
// couple of records (many runs, merged), a few dozen and all of them; records
// in no order, in key order already, and in key order but for a few.
TEST_F(FastPathTwins, SortOrdersAsAStableComparisonSort) {
  support::for_each_round(20261223, 80, [&](uint64_t seed, support::RoundRandom& random) {
    SortCase c;
    c.records = random_records(seed, pick_of(random, {0, 1, 2, 7, 100, 600, 2500}));
    std::vector<size_t> chosen(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) chosen[f] = f;
    std::shuffle(chosen.begin(), chosen.end(), random);
    for (size_t k = 0, count = 1 + random() % 3; k < count; ++k)
      c.keys += std::string(k ? "," : "") + std::string(fields[chosen[k]].name) + (random() % 3 == 0 ? "/D" : "");
    if (random() % 3 == 0) c.condition = random_conditions::render(random_conditions::Generator(seed).condition(true));
    c.budget_records = static_cast<int64_t>(pick_of(random, {2, 3, 40, 100000}));
    if (random() % 3 == 0) {  // in order already, then perhaps a few moved
      SortCase ordered{c.records, c.keys, "", 100000};
      std::string bytes = stably_sorted(ordered);
      for (size_t k = 0; k < c.records.size(); ++k)
        c.records[k].assign(bytes.begin() + static_cast<long>(k) * length, bytes.begin() + static_cast<long>(k + 1) * length);
      for (size_t moves = random() % 3; moves > 0 && c.records.size() > 1; --moves)
        std::swap(c.records[random() % c.records.size()], c.records[random() % c.records.size()]);
    }
    if (sorted(c) == stably_sorted(c)) return true;
    c.records = support::shrink_list(c.records, [&](const std::vector<Record>& fewer) {
      SortCase smaller = c;
      smaller.records = fewer;
      return sorted(smaller) != stably_sorted(smaller);
    });
    std::string shown;
    for (const Record& record : c.records) shown += "  " + random_conditions::describe_record(record.data()) + "\n";
    ADD_FAILURE() << support::replay_line(seed) << "\nSORT ON " << c.keys << " FOR " << c.condition << ", budget of "
                  << c.budget_records << " records, on:\n" << shown;
    return false;
  });
}

// One to three assignments, a scope and a condition; records spanning several of
// the walk's blocks; values that do not fit stop the command part way.
TEST_F(FastPathTwins, ReplaceWritesAsRecordByRecordDoes) {
  support::for_each_round(20261224, 150, [&](uint64_t seed, support::RoundRandom& random) {
    ReplaceCase c;
    c.records = random_records(seed, pick_of(random, {1, 5, 150, 800}));
    c.argument = "FIELD ";
    for (size_t k = 0, count = 1 + random() % 3; k < count; ++k)
      c.argument += std::string(k ? ", " : "") + assignment(random, fields[random() % fields.size()]);
    if (random() % 3 == 0) {
      c.go = 1 + static_cast<int64_t>(random() % c.records.size());
      c.argument += " NEXT " + std::to_string(random() % (c.records.size() + 2));
    }
    if (random() % 2) {
      std::string condition = random_conditions::render(random_conditions::Generator(seed).condition(true));
      if (c.argument.size() + condition.size() < 150) c.argument += " FOR " + condition;
    }
    if (replaced(c, records::replace_command) == replaced(c, records::replace_record_by_record)) return true;
    c.records = support::shrink_list(c.records, [&](const std::vector<Record>& fewer) {
      ReplaceCase smaller = c;
      smaller.records = fewer;
      smaller.go = std::min<int64_t>(c.go, static_cast<int64_t>(fewer.size()));
      return !fewer.empty() && replaced(smaller, records::replace_command) !=
                                   replaced(smaller, records::replace_record_by_record);
    });
    const Replaced by_blocks = replaced(c, records::replace_command);
    const Replaced by_records = replaced(c, records::replace_record_by_record);
    ADD_FAILURE() << support::replay_line(seed) << "\nGO " << c.go << ", REPLACE " << c.argument << ", on "
                  << c.records.size() << " records:\nby blocks:  " << by_blocks.lines << "\nby records: "
                  << by_records.lines << "\nfiles: " << first_difference(by_blocks.data, by_records.data);
    return false;
  });
}

// A listed row built plainly from the layout's rules: the record number in 7
// columns and the mark, then each selected field after a blank in a column as
// wide as its name or its widest value, numbers right-aligned, texts left-aligned
// with the bytes the console would act on shown as a middle dot.
std::string plain_row(const std::vector<size_t>& selected, const uint8_t* record, int64_t recno, bool is_marked) {
  auto aligned = [](std::string text, size_t width, bool is_right) {
    const std::string pad(text.size() < width ? width - text.size() : 0, ' ');
    return is_right ? pad + text : text + pad;
  };
  std::string row = aligned(std::to_string(recno), 7, true) + (is_marked ? "*" : " ");
  for (size_t f : selected) {
    const datafile::FieldSpec& field = fields[f];
    static const std::map<char, size_t> widest = {{'B', 3},  {'C', 1},  {'I', 6},  {'W', 5},  {'L', 11},
                                                  {'R', 14}, {'T', 4},  {'U', 10}, {'J', 20}, {'Q', 20},
                                                  {'K', 20}, {'Y', 21}, {'F', 15}, {'D', 24}, {'E', 29}};
    const size_t width =
        std::max(field.name.size(), field.type == 'S' ? static_cast<size_t>(field.size - 1) : widest.at(field.type));
    const uint8_t* at = record + random_conditions::offset_of(f);
    std::string text;
    if (field.type == 'R') {
      char digits[datafile::real_text_room];
      text.assign(digits, datafile::write_real_text_within(digits, datafile::real48_decode(at), width));
    } else if (field.type == 'F' || field.type == 'D' || field.type == 'E') {
      // The fewest digits in the type's format, in fixed point up to the column.
      char digits[datafile::real_text_room];
      datafile::Number value = datafile::decode_value(field.type, at);
      text.assign(digits, datafile::write_shortest_real(digits, value.real, value.kind, width));
    } else if (field.type == 'Y') {
      text = datafile::ticks_text(datafile::get_i64(at));
    } else if (datafile::is_numeric_type(field.type)) {
      text = datafile::whole_text(datafile::decode_value(field.type, at).whole);
      if (random_conditions::is_old_type(field.type))
        text = std::to_string(static_cast<int64_t>(datafile::decode_number(field.type, at)));
    } else {
      text = random_conditions::field_value(std::string(field.name), record).text;
      for (char& c : text)
        if (platform::is_console_control(static_cast<uint8_t>(c))) c = platform::shown_control;
    }
    row += " " + aligned(text, width, datafile::is_numeric_type(field.type));
  }
  return row;
}

// Rows of random records, fields and numbers, texts holding console controls.
TEST_F(FastPathTwins, ListRowsAsBuiltPlainly) {
  support::file_in_use().table = random_conditions::table();
  support::for_each_round(20261226, 300, [&](uint64_t seed, support::RoundRandom& random) {
    std::vector<size_t> selected;
    records::FieldSelection selection;
    for (size_t f = 0; f < fields.size(); ++f) {
      selection.is_selected[f + 1] = random() % 3 == 0;
      if (selection.is_selected[f + 1]) selected.push_back(f);
    }
    records::ListLayout layout = records::list_layout(support::file_in_use().table, selection);
    for (Record& record : random_records(seed, 20)) {
      for (int k = static_cast<int>(random() % 4); k > 0; --k) {  // controls and their neighbours in the texts
        const size_t text = random() % 2 ? field_index("S2") : field_index("S3");
        record[static_cast<size_t>(random_conditions::offset_of(text)) + 1 + random() % (fields[text].size - 1)] =
            std::string("\x07\x08\x0A\x0D\x00\x09\x0E\xFA", 8)[random() % 8];
      }
      const int64_t recno = static_cast<int64_t>(random() % 100000000) + 1;
      const bool is_marked = random() % 2;
      const std::string row(records::record_row(layout, record.data(), recno, is_marked));
      const std::string expected = plain_row(selected, record.data(), recno, is_marked);
      if (row == expected) continue;
      ADD_FAILURE() << support::replay_line(seed) << "\nrecord " << recno << ": "
                    << random_conditions::describe_record(record.data()) << "\nlisted:  " << random_conditions::escaped(row)
                    << "\nplainly: " << random_conditions::escaped(expected);
      return false;
    }
    return true;
  });
}

// COPY TO and APPEND FROM of whole records, the whole file or a part from any
// record (so that the copy starts anywhere in a page), a source that ends in a
// part of a record, and once a file of several MiB.
TEST_F(FastPathTwins, KernelCopiesGiveTheBufferedCopysBytes) {
  support::for_each_round(20261225, 40, [&](uint64_t seed, support::RoundRandom& random) {
    const size_t count = seed % 20 == 0 ? 16000 : pick_of(random, {0, 1, 13, 100, 700});  // now and then some MiB
    std::string source = bytes_of(random_records(seed, count));
    if (random() % 3 == 0) source += std::string(random() % static_cast<size_t>(length), 'x');  // a part of a record
    write("S", source);
    std::string go, scope;
    if (count > 0 && random() % 2) {
      go = "GO " + std::to_string(1 + random() % count) + "\n";
      scope = " NEXT " + std::to_string(random() % (count + 3));
    }
    const std::string old_records = bytes_of(random_records(seed + 1, random() % 20));
    for (const char* gone : {"K.DAT", "K.str", "B.DAT", "B.str"}) platform::remove_file(dir.file(gone));
    write("D1", old_records);
    write("D2", old_records);
    const std::string copies[2] = {
        session("USE S\n" + go + "COPY TO K" + scope + "\nDISPLAY FIELD B1\n"),
        session("USE S\n" + go + "COPY TO B" + scope + " FOR (1=1)\nDISPLAY FIELD B1\n")};
    const std::string appends[2] = {session("USE D1\nAPPEND FROM S" + scope + "\nDISPLAY FIELD B1\n"),
                                    session("USE D2\nAPPEND FROM S" + scope + " FOR (1=1)\nDISPLAY FIELD B1\n")};
    const bool is_copy_same = copies[0] == copies[1] && read("K") == read("B");
    const bool is_append_same = appends[0] == appends[1] && read("D1") == read("D2");
    if (is_copy_same && is_append_same) return true;
    ADD_FAILURE() << support::replay_line(seed) << "\n" << count << " records and " << source.size() % length
                  << " bytes more, " << go << scope << "\nCOPY TO: " << copies[0] << " / " << copies[1] << ", "
                  << first_difference(read("K"), read("B")) << "\nAPPEND FROM: " << appends[0] << " / " << appends[1]
                  << ", " << first_difference(read("D1"), read("D2"));
    return false;
  });
}

}  // namespace
