// datafile/pascal_writer.cpp: a Pascal declaration whose layout is exactly a
// structure's, so that a programmer gets a reader for the data.
//
// The record is `packed`: no compiler adds a byte, whatever its alignment settings.
// Bytes in no field become `GAPn: array[1..k] of Byte`, as do fields of raw bytes
// (X) under their names. Fields that overlap cannot
// follow each other in one field list, so the fields are dealt into layers, each
// layer's fields apart from each other (the first layer takes every field it can), and
// more than one layer becomes the variants of a `case Byte of` part: all variants
// start at byte 0, and the first is filled up to the record length.
#include <algorithm>
#include <cctype>
#include <set>

#include "datafile/pascal_declarations.h"
#include "datafile/pascal_lexer.h"
#include "datafile/pascal_types.h"
#include "platform/text.h"

namespace datafile {

namespace {

constexpr std::string_view no_declaration = ": no declaration was written....";

std::string upper_case(std::string_view name) {
  std::string upper;
  for (char c : name) upper += upper_ascii(c);
  return upper;
}

// One member of a field list: "NAME: Type" and what a comment says about it.
struct Member {
  std::string declaration;
  std::string comment;
};

// Names that are Pascal identifiers, none twice (Pascal ignores case), none a
// reserved word.
class Names {
 public:
  std::string take(std::string_view wanted) {
    std::string name;
    for (char c : wanted) name += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "F" + name;
    if (pascal::is_reserved_word(upper_case(name))) name += "_";
    std::string unique = name;
    for (int n = 2; taken_.count(upper_case(unique)); ++n) unique = cat(name, "_", std::to_string(n));
    taken_.insert(upper_case(unique));
    return unique;
  }
  bool is_taken(std::string_view name) const { return taken_.count(upper_case(name)) > 0; }

 private:
  std::set<std::string> taken_;
};

// The Pascal type of a field, or "" when its letter and size have none.
std::string type_text(const PascalField& field) {
  // Raw bytes; named GAPn they read back as raw bytes.
  if (is_raw_type(field.type)) return cat("array[1..", std::to_string(field.size), "] of Byte");
  if (field.type == 'S') {
    if (field.size == 1) return "Byte";  // only a length byte: always an empty text
    return field.size >= 2 && field.size <= 256 ? cat("String[", std::to_string(field.size - 1), "]") : "";
  }
  const PascalTypeFact* fact = pascal_type_of_letter(field.type);
  return fact != nullptr && fact->size == field.size ? std::string(fact->name) : "";
}

std::string gap_comment(int first, int last) {
  if (first == last) return cat("byte ", std::to_string(first), " is in no field");
  return cat("bytes ", std::to_string(first), "-", std::to_string(last), " are in no field");
}

class Writer {
 public:
  Writer(std::span<const PascalField> fields, int record_length) : fields_(fields), record_length_(record_length) {}

  PascalDeclaration run(std::string_view type_name, std::string_view described) {
    PascalDeclaration result;
    result.failure = check();
    if (!result.failure.empty()) return result;
    for (const PascalField& field : fields_) pascal_names_.push_back(names_.take(field.name));
    std::string record_name = names_.take(type_name.empty() ? "TKovaRecord" : type_name);
    std::vector<std::vector<int>> layers = deal_into_layers();
    result.text = cat("{ The records of ", described, ", ", std::to_string(record_length_),
                      " bytes each, as kova's structure lays them out.\n"
                      "  A packed record puts every field exactly at its offset. }\n"
                      "type\n  ", record_name, " = packed record\n");
    if (layers.size() == 1) {
      for (const Member& member : layer_members(layers[0], true))
        result.text += cat("    ", member.declaration, ";", comment_text(member), "\n");
    } else {
      result.text += "    case Byte of\n";
      for (size_t k = 0; k < layers.size(); ++k) result.text += variant_text(k, layer_members(layers[k], k == 0));
    }
    result.text += "  end;\n";
    return result;
  }

 private:
  std::string check() const {
    for (const PascalField& field : fields_) {
      if (type_text(field).empty())
        return cat("Field ", field.name, " (", std::string(1, field.type), ", ", std::to_string(field.size),
                   " bytes) has no Pascal type", no_declaration);
      if (field.offset < 0 || field.offset + field.size > record_length_)
        return cat("Field ", field.name, " ends past the ", std::to_string(record_length_),
                   " bytes of the record", no_declaration);
    }
    if (record_length_ < 1) return cat("A record of no bytes has no declaration", no_declaration);
    return "";
  }

  // Fields by offset, each in the first layer whose fields end before it starts.
  std::vector<std::vector<int>> deal_into_layers() const {
    std::vector<int> order(fields_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fields_[a].offset < fields_[b].offset; });
    std::vector<std::vector<int>> layers;
    std::vector<int> ends;
    for (int i : order) {
      size_t k = 0;
      while (k < layers.size() && ends[k] > fields_[i].offset) ++k;
      if (k == layers.size()) {
        layers.emplace_back();
        ends.push_back(0);
      }
      layers[k].push_back(i);
      ends[k] = fields_[i].offset + fields_[i].size;
    }
    if (layers.empty()) layers.emplace_back();
    return layers;
  }

  Member gap(int from, int to) {
    std::string name = cat("GAP", std::to_string(++gap_count_));
    while (names_.is_taken(name)) name = cat("GAP", std::to_string(++gap_count_));
    names_.take(name);
    return {cat(name, ": array[1..", std::to_string(to - from), "] of Byte"), gap_comment(from, to - 1)};
  }

  // The members of one layer: its fields with gaps between them (and, for the first
  // layer, up to the record length).
  std::vector<Member> layer_members(const std::vector<int>& layer, bool fill_to_end) {
    std::vector<Member> members;
    int position = 0;
    for (int i : layer) {
      const PascalField& field = fields_[i];
      if (field.offset > position) members.push_back(gap(position, field.offset));
      Member member{cat(pascal_names_[i], ": ", type_text(field)), ""};
      if (field.name.empty()) member.comment = "a field without a name in kova";
      else if (pascal_names_[i] != field.name) member.comment = cat("kova's field ", field.name);
      members.push_back(member);
      position = field.offset + field.size;
    }
    if (fill_to_end && position < record_length_) members.push_back(gap(position, record_length_));
    return members;
  }

  static std::string comment_text(const Member& member) {
    if (member.comment.empty()) return "";
    std::string said = member.comment;
    std::replace(said.begin(), said.end(), '}', ')');  // a name cannot end the comment
    return cat("  { ", said, " }");
  }

  static std::string variant_text(size_t k, const std::vector<Member>& members) {
    std::string label = cat("      ", std::to_string(k), ": (");
    std::string text;
    for (size_t m = 0; m < members.size(); ++m) {
      bool last = m + 1 == members.size();
      text += cat(m == 0 ? label : std::string(label.size(), ' '), members[m].declaration, last ? ");" : ";",
                  comment_text(members[m]), "\n");
    }
    return text.empty() ? cat(label, ");\n") : text;
  }

  std::span<const PascalField> fields_;
  int record_length_;
  Names names_;
  std::vector<std::string> pascal_names_;  // by field
  int gap_count_ = 0;
};

}  // namespace

PascalDeclaration write_pascal_declaration(std::span<const PascalField> fields, int record_length,
                                           std::string_view type_name, std::string_view described) {
  return Writer(fields, record_length).run(type_name, described);
}

PascalDeclaration write_pascal_declaration(const FieldTable& table, int record_length,
                                           std::string_view type_name, std::string_view described) {
  std::vector<PascalField> fields;
  for (int i = 1; i <= table.field_count; ++i) {
    const FieldDescriptor& field = table.field(i);
    fields.push_back({field.name.str(), field.type, field.size, field.offset, "", 0});
  }
  return write_pascal_declaration(fields, record_length, type_name, described);
}

}  // namespace datafile
