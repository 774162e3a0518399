// datafile/pascal_random_test.cpp: the declaration reader takes any text a user may
// point it at. Sources made by cutting, doubling and inserting pieces of real
// declarations (seeded, so a failure repeats) either give a structure that is sound
// (fields apart and in order, sizes their letters allow, names unique and at most 15
// characters, all within the record and the structure's limits; written back and
// read again, the same structure) or a refusal with its message; never a crash or a
// hang. KOVA_PASCAL_RANDOM_SOURCES sets how many sources (default 400).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "datafile/pascal_declarations.h"
#include "datafile/pascal_types.h"

namespace {

using datafile::PascalCompiler;
using datafile::PascalField;
using datafile::PascalRecord;

const char* const seeds[] = {
    R"(program P; {$A+} const N = 3; M = N * 2;
type
  TColor = (Red, Green, Blue);
  TDate = record Day, Month: Byte; Year: Integer; end;
  TStock = record
    Code: Word; Name: String[M]; Price: Real; Born: TDate;
    Counts: array[1..N] of LongInt; Color: TColor; Grid: array[0..1, Red..Green] of Byte;
    Flag: Boolean; Letter: 'a'..'z';
  end;
procedure Show(const S: TStock; var X: Integer); begin case X of 1: X := 2; end; end;
begin end.)",
    R"({$PACKRECORDS 2} type TTwo = record B: Byte; L: LongInt; D: Double; end;
{$A4} TFour = record B: Byte; D: Double; E: Extended; W: Word; end; {$PACKENUM 1}
TSmall = (One, Two); TAll = packed record Two: TTwo; Four: TFour; S: TSmall;
Sub: -1..100; Ext: Extended; Q: QWord; C: Currency; K: Comp; Items: array[1..2] of record F: Single; end; end;)",
    R"(unit U; interface type TC = class(TObject) X: Integer; procedure Run; end;
  R = record A: ShortInt; B: Cardinal; case Boolean of True: (C: Byte); end;
  S = record P: ^Byte; T: Text; end; implementation end.)",
};

const char* const vocabulary[] = {
    "record", "end", "case", "of", "array", "packed", "String", "const", "type", "begin", "class",
    "(", ")", "[", "]", ";", ":", "..", "=", ",", "^", "{", "}", "(*", "*)", "'", "#", "$", "-",
    "1", "0", "255", "70000", "Byte", "Word", "Integer", "Real", "Char", "Extended", "N", "TDate",
    "{$A4}", "{$MODE DELPHI}", "{$H+}", "{$PACKENUM 4}", "//", "\n", " ",
};

// Words, runs of blanks and single other characters.
std::vector<std::string> pieces_of(const std::string& text) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < text.size();) {
    size_t j = i + 1;
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (word(text[i])) while (j < text.size() && word(text[j])) ++j;
    else if (std::isspace(static_cast<unsigned char>(text[i]))) while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    pieces.push_back(text.substr(i, j - i));
    i = j;
  }
  return pieces;
}

std::string mutated(const std::string& seed, std::mt19937& random) {
  std::vector<std::string> pieces = pieces_of(seed);
  int changes = 1 + static_cast<int>(random() % 5);
  for (int n = 0; n < changes && !pieces.empty(); ++n) {
    size_t at = random() % pieces.size();
    switch (random() % 4) {
      case 0: pieces.erase(pieces.begin() + at, pieces.begin() + std::min(pieces.size(), at + 1 + random() % 4)); break;
      case 1: pieces.insert(pieces.begin() + at, pieces[random() % pieces.size()]); break;
      case 2: pieces.insert(pieces.begin() + at, vocabulary[random() % std::size(vocabulary)]); break;
      default: std::swap(pieces[at], pieces[random() % pieces.size()]); break;
    }
  }
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

std::string layout_text(const PascalRecord& record) {
  std::string text;
  for (const PascalField& field : record.fields)
    text += field.name + " " + field.type + std::to_string(field.size) + "@" + std::to_string(field.offset) + " ";
  return text + "| " + std::to_string(record.record_length);
}

void expect_sound(const PascalRecord& record, const std::string& source) {
  const std::string ending = "no structure was made....";
  if (!record.failure.empty()) {
    EXPECT_EQ(record.failure.substr(record.failure.size() - std::min(record.failure.size(), ending.size())), ending)
        << source;
    EXPECT_TRUE(record.fields.empty()) << source;
    return;
  }
  ASSERT_GE(record.fields.size(), 1u) << source;
  EXPECT_LE(record.fields.size(), 50u) << source;
  EXPECT_LE(record.record_length, 1000) << source;
  std::set<std::string> names;
  int end = 0;
  for (const PascalField& field : record.fields) {
    EXPECT_GE(field.offset, end) << field.name << " overlaps or is out of order in\n" << source;
    EXPECT_LE(field.offset, 255) << field.name;
    if (field.type == 'S') {
      EXPECT_TRUE(field.size >= 2 && field.size <= 255) << field.name << " " << field.size;
    } else {
      const datafile::PascalTypeFact* fact = datafile::pascal_type_of_letter(field.type);
      ASSERT_NE(fact, nullptr) << field.name << " has letter " << field.type;
      EXPECT_EQ(field.size, fact->size) << field.name;
    }
    EXPECT_TRUE(!field.name.empty() && field.name.size() <= 15) << field.name;
    for (char c : field.name) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_') << field.name;
    EXPECT_TRUE(names.insert(field.name).second) << field.name << " twice in\n" << source;
    end = field.offset + field.size;
  }
  EXPECT_LE(end, record.record_length) << source;
  if (end != record.record_length || static_cast<int>(names.size()) != static_cast<int>(record.fields.size())) return;
  bool gapless = true;
  int at = 0;
  for (const PascalField& field : record.fields) {
    gapless = gapless && field.offset == at;
    at = field.offset + field.size;
  }
  if (!gapless) return;
  datafile::PascalDeclaration written = datafile::write_pascal_declaration(record.fields, record.record_length, "T", "X.DAT");
  ASSERT_EQ(written.failure, "") << source;
  datafile::PascalOptions options;
  options.source_name = "X.PAS";
  EXPECT_EQ(layout_text(datafile::read_pascal_record(written.text, options)), layout_text(record)) << written.text;
}

TEST(PascalRandomSources, GiveASoundStructureOrARefusal) {
  const char* setting = std::getenv("KOVA_PASCAL_RANDOM_SOURCES");
  int sources = setting != nullptr ? std::atoi(setting) : 400;
  std::mt19937 random(20240611);
  const PascalCompiler compilers[] = {PascalCompiler::turbo_pascal, PascalCompiler::free_pascal, PascalCompiler::delphi};
  const char* const type_names[] = {"", "TStock", "TAll", "R", "TDate"};
  for (int n = 0; n < sources; ++n) {
    std::string source = mutated(seeds[n % std::size(seeds)], random);
    datafile::PascalOptions options;
    options.source_name = "DECL.PAS";
    options.compiler = compilers[random() % std::size(compilers)];
    options.type_name = type_names[random() % std::size(type_names)];
    options.align = (random() % 3 == 0) ? 1 << (random() % 5) : 0;
    expect_sound(datafile::read_pascal_record(source, options), source);
    if (testing::Test::HasFailure()) break;  // one source to look at is enough
  }
}

TEST(PascalRandomSources, RefuseNestingDeeperThanADeclarationNeeds) {
  datafile::PascalOptions options;
  options.source_name = "DEEP.PAS";
  std::string arrays = "type R = record A: ";
  for (int i = 0; i < 5000; ++i) arrays += "array[1..1] of ";
  std::string brackets = "type R = record S: String[";
  brackets += std::string(5000, '(') + "1" + std::string(5000, ')') + "]; end;";
  for (const std::string& source : {arrays + "Byte; end;", brackets})
    EXPECT_EQ(datafile::read_pascal_record(source, options).failure,
              "The declaration in line 1 of DEEP.PAS is nested too deep: no structure was made....");
}

}  // namespace
