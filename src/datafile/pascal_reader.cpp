// datafile/pascal_reader.cpp: the structure of one record type of a Pascal source:
// chooses the record, flattens its nested records and arrays into fields, names them
// and refuses what a structure cannot hold.
#include <algorithm>
#include <set>

#include "datafile/pascal_declarations.h"
#include "datafile/pascal_layout.h"
#include "datafile/pascal_syntax.h"
#include "platform/text.h"

namespace datafile {

namespace {

using pascal::Declarations;
using pascal::Node;
using pascal::NodeKind;
using pascal::no_structure;

// A descriptor keeps a field's size and offset in one byte each.
constexpr int largest_descriptor_byte = 255;

std::string in_line(int line, const std::string& source_name) {
  return cat(" in line ", std::to_string(line), " of ", source_name);
}

std::string upper_case(std::string_view name) {
  std::string upper;
  for (char c : name) upper += upper_ascii(c);
  return upper;
}

// ---- which record ------------------------------------------------------------

// Marks the nodes that records of the source use as fields (through arrays), so
// that the record read by default is one that is not a part of another.
void mark_used(const Declarations& declarations, int node, std::set<int>& used) {
  while (node >= 0 && declarations.nodes[node].kind == NodeKind::array) {
    used.insert(node);
    node = declarations.nodes[node].element;
  }
  if (node >= 0) used.insert(node);
}

const pascal::TypeDeclaration* first_outer_record(const Declarations& declarations) {
  std::set<int> used;
  for (const Node& node : declarations.nodes)
    if (node.kind == NodeKind::record)
      for (const pascal::RecordField& field : node.fields) mark_used(declarations, field.type, used);
  for (const pascal::TypeDeclaration& type : declarations.types)
    if (type.is_record && !used.count(type.node)) return &type;
  return nullptr;
}

const pascal::TypeDeclaration* named(const Declarations& declarations, std::string_view name) {
  const pascal::TypeDeclaration* found = nullptr;
  for (const pascal::TypeDeclaration& type : declarations.types)
    if (equal_ignoring_case(type.name, name)) found = &type;  // a later one hides an earlier
  return found;
}

// The record to read, or a failure.
const pascal::TypeDeclaration* choose(const Declarations& declarations, const PascalOptions& options,
                                      std::string& failure) {
  if (options.type_name.empty()) {
    const pascal::TypeDeclaration* chosen = first_outer_record(declarations);
    if (chosen == nullptr) failure = cat(options.source_name, " declares no record type", no_structure);
    return chosen;
  }
  const pascal::TypeDeclaration* chosen = named(declarations, options.type_name);
  if (chosen == nullptr) {
    failure = cat("Type ", options.type_name, " is not declared in ", options.source_name, no_structure);
    return nullptr;
  }
  const Node& node = declarations.nodes[chosen->node];
  if (node.kind != NodeKind::record && node.problem < 0) {
    failure = cat("Type ", chosen->name, in_line(chosen->line, options.source_name), " is not a record", no_structure);
    return nullptr;
  }
  return chosen;
}

// ---- fields ------------------------------------------------------------------

// A field of raw bytes: GAPn: array[a..b] of Byte, as a declaration written from a
// structure holds a filler (X) field, so that the structure makes the round trip.
bool is_filler(const Declarations& declarations, std::string_view upper_name, int node_index) {
  if (upper_name.size() < 4 || upper_name.substr(0, 3) != "GAP") return false;
  for (char c : upper_name.substr(3))
    if (c < '0' || c > '9') return false;
  const Node& node = declarations.nodes[node_index];
  if (node.kind != NodeKind::array || node.element < 0) return false;
  const Node& element = declarations.nodes[node.element];
  return element.kind == NodeKind::scalar && element.letter == 'B' && element.size == 1 && node.size <= 255;
}

int64_t field_count(const Declarations& declarations, const Node& node) {
  switch (node.kind) {
    case NodeKind::scalar: case NodeKind::string: return 1;
    case NodeKind::array: {
      int64_t each = field_count(declarations, declarations.nodes[node.element]);
      int64_t count = pascal::element_count(node);
      return each > 0 && count > pascal::largest_size / each ? pascal::largest_size : count * each;
    }
    case NodeKind::record: {
      int64_t sum = 0;
      for (const pascal::RecordField& field : node.fields) {
        int64_t count = is_filler(declarations, upper_case(field.name), field.type)
                            ? 1
                            : field_count(declarations, declarations.nodes[field.type]);
        sum = std::min(sum + count, pascal::largest_size);
      }
      return sum;
    }
    case NodeKind::failed: return 0;
  }
  return 0;
}

// How a Pascal program writes an index of this array's type.
std::string index_text(const Declarations& declarations, const Node& array, int64_t value) {
  const Node& index = declarations.nodes[array.index];
  switch (index.ordinal) {
    case pascal::Ordinal::character: return cat("#", std::to_string(value));
    case pascal::Ordinal::boolean: return value != 0 ? "True" : "False";
    case pascal::Ordinal::enumeration: {
      const Node& enumeration = declarations.nodes[index.enumeration];
      int64_t place = value - enumeration.low;
      if (place >= 0 && place < static_cast<int64_t>(enumeration.names.size()) && !enumeration.names[place].empty())
        return enumeration.names[place];
      return std::to_string(value);
    }
    default: return std::to_string(value);
  }
}

// Element k (1-based) of an array named name: NAME3, or NAME2_3 where the name
// already ends in a digit, so that the numbers stay apart.
std::string element_name(const std::string& name, int64_t k) {
  bool digit_last = !name.empty() && name.back() >= '0' && name.back() <= '9';
  return cat(name, digit_last ? "_" : "", std::to_string(k));
}

// Writes the fields of a node lying at offset into fields, in offset order; stops
// once there are more than a structure holds (the count is checked before).
class Flattener {
 public:
  explicit Flattener(const Declarations& declarations) : declarations_(declarations) {}

  void add(int node_index, int64_t offset, const std::string& name, const std::string& path, int line) {
    if (static_cast<int>(fields.size()) > max_fields) return;
    const Node& node = declarations_.nodes[node_index];
    if (node.kind == NodeKind::scalar || node.kind == NodeKind::string) {
      char type = node.kind == NodeKind::string ? 'S' : node.letter;
      fields.push_back({name, type, static_cast<int>(node.size), static_cast<int>(offset), path, line});
    } else if (node.kind == NodeKind::array) {
      int64_t step = declarations_.nodes[node.element].size;
      for (int64_t k = 0; k < pascal::element_count(node) && static_cast<int>(fields.size()) <= max_fields; ++k)
        add(node.element, offset + k * step, element_name(name, k + 1),
            cat(path, "[", index_text(declarations_, node, node.low + k), "]"), line);
    } else if (node.kind == NodeKind::record) {
      for (const pascal::RecordField& field : node.fields) {
        std::string upper = upper_case(field.name);
        std::string flat = name.empty() ? upper : cat(name, "_", upper);
        std::string flat_path = path.empty() ? field.name : cat(path, ".", field.name);
        if (is_filler(declarations_, upper, field.type))
          fields.push_back({flat, 'X', static_cast<int>(declarations_.nodes[field.type].size),
                            static_cast<int>(offset + field.offset), flat_path, field.line});
        else
          add(field.type, offset + field.offset, flat, flat_path, field.line);
      }
    }
  }

  std::vector<PascalField> fields;

 private:
  const Declarations& declarations_;
};

// Why the fields cannot be a structure, or "".
std::string field_failure(std::vector<PascalField>& fields, const std::string& source_name) {
  std::set<std::string> names;
  for (PascalField& field : fields) {
    std::string where = in_line(field.line, source_name);
    if (field.size > largest_descriptor_byte)
      return cat("Field ", field.name, where, " is ", std::to_string(field.size),
                 " bytes long, more than the 255 a field can hold", no_structure);
    if (field.offset > largest_descriptor_byte)
      return cat("Field ", field.name, where, " lies at offset ", std::to_string(field.offset),
                 ", past the 255 a structure can hold", no_structure);
    bool cut = field.name.size() > static_cast<size_t>(Text<15>::capacity);
    if (cut) field.name.resize(Text<15>::capacity);
    if (!names.insert(field.name).second)
      return cat("Field name ", field.name, where, " is taken by an earlier field",
                 cut ? " once cut to 15 characters" : "", no_structure);
  }
  return "";
}

PascalRecord read_chosen(const Declarations& declarations, const pascal::TypeDeclaration& chosen,
                         const std::string& source_name) {
  PascalRecord result;
  const Node& node = declarations.nodes[chosen.node];
  std::string record = cat("Record ", chosen.name, in_line(chosen.line, source_name));
  int64_t count = field_count(declarations, node);
  if (node.problem >= 0) result.failure = declarations.nodes[node.problem].message;
  else if (count == 0) result.failure = cat(record, " has no fields", no_structure);
  else if (count > max_fields)
    result.failure = cat(record, " has ", std::to_string(count), " fields, more than ", std::to_string(max_fields), no_structure);
  else if (node.size > max_record_length)
    result.failure = cat(record, " is ", std::to_string(node.size), " bytes long, more than ",
                         std::to_string(max_record_length), no_structure);
  if (!result.failure.empty()) return result;
  Flattener flattener(declarations);
  flattener.add(chosen.node, 0, "", "", chosen.line);
  result.failure = field_failure(flattener.fields, source_name);
  if (!result.failure.empty()) return result;
  result.type_name = chosen.name;
  result.line = chosen.line;
  result.fields = std::move(flattener.fields);
  result.record_length = static_cast<int>(node.size);
  return result;
}

}  // namespace

PascalRecord read_pascal_record(std::string_view source, const PascalOptions& options) {
  std::vector<pascal::Token> tokens = pascal::lex_pascal(source, options.compiler, options.align);
  Declarations declarations = pascal::parse_declarations(tokens, options.compiler, options.source_name);
  PascalRecord result;
  const pascal::TypeDeclaration* chosen = choose(declarations, options, result.failure);
  if (chosen == nullptr) return result;
  return read_chosen(declarations, *chosen, options.source_name);
}

bool same_for_every_compiler(std::string_view source, PascalOptions options) {
  auto layout_of = [&](PascalCompiler compiler) {
    options.compiler = compiler;
    PascalRecord record = read_pascal_record(source, options);
    std::string text = cat(record.failure, "|", std::to_string(record.record_length));
    for (const PascalField& field : record.fields)
      text += cat("|", field.name, " ", field.type, " ", std::to_string(field.size), " ", std::to_string(field.offset));
    return text;
  };
  std::string turbo = layout_of(PascalCompiler::turbo_pascal);
  return layout_of(PascalCompiler::free_pascal) == turbo && layout_of(PascalCompiler::delphi) == turbo;
}

}  // namespace datafile
