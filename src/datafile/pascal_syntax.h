// datafile/pascal_syntax.h: the types a Pascal source declares, as the parser leaves
// them: every type is a node with its size and alignment already worked out (Pascal
// declares a type before its use, so a record's fields are known when it closes).
// A type kova cannot describe is a node too, holding the message that says so; it
// stops only a record that uses it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/pascal_lexer.h"

namespace datafile::pascal {

enum class NodeKind {
  scalar,  // one field of a type letter: Byte, Word, an enumeration, a subrange ...
  string,  // String[n]: size n + 1
  array,   // count elements of one type, back to back
  record,  // fields at their offsets
  failed,  // no field type: `message` says why
};

// What an ordinal type's values are, for array bounds and the text of an index.
enum class Ordinal { none, integer, character, boolean, enumeration };

struct RecordField {
  std::string name;  // as written
  int line = 0;
  int type = -1;     // node
  int64_t offset = 0;
};

struct Node {
  NodeKind kind = NodeKind::failed;
  int line = 0;
  std::string message;  // failed: the whole message to show
  char letter = 0;      // scalar
  int64_t size = 0;     // bytes
  // The alignment a record gives a field of this type before its limit (for a
  // record pascal_layout.cpp says how fpc finds it).
  int align = 1;
  Ordinal ordinal = Ordinal::none;  // scalar: the kind of its values
  int64_t low = 0, high = 0;        // ordinal: the range of its values
  int enumeration = -1;             // an enumeration or its subrange: the enumeration's node
  std::vector<std::string> names;   // an enumeration: its values' names, low first
  int element = -1;                 // array: the element's node
  int index = -1;                   // array: the index type's node
  std::vector<RecordField> fields;  // record
  int problem = -1;  // the failed node that keeps this type from being fields; -1: none
};

struct TypeDeclaration {
  std::string name;  // as written
  int line = 0;
  int node = -1;
  bool is_record = false;  // declared as `record ... end` (packed or not), even if it failed
};

struct Declarations {
  std::vector<Node> nodes;
  std::vector<TypeDeclaration> types;  // in source order
};

// The declarations of the const and type sections of tokens; every other part of a
// program (var sections, routines, statements) is skipped. source_name goes into
// the messages of failed nodes; compiler decides Real.
Declarations parse_declarations(const std::vector<Token>& tokens, PascalCompiler compiler,
                                const std::string& source_name);

// The message every refusal of a structure ends with.
inline constexpr std::string_view no_structure = ": no structure was made....";

}  // namespace datafile::pascal
