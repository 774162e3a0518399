// records/commands/pascal_commands.cpp: CREATE ... FROM a Pascal source and COPY
// STRUCTURE TO a Pascal declaration. The source is read whole (a declaration is
// a page; a source larger than largest_source is no declaration kova reads), the
// compiler asked for only when the answer changes the record.
#include "records/commands/pascal_commands.h"

#include <string>

#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "datafile/open_file.h"
#include "datafile/pascal_declarations.h"
#include "datafile/rewrite.h"
#include "platform/files.h"
#include "records/commands/structure_report.h"
#include "records/engines/destination.h"
#include "records/engines/new_files.h"
#include "records/input/conventions.h"
#include "records/input/question.h"
#include "records/input/word_clauses.h"

namespace records {
namespace {

constexpr int64_t largest_source = 16 * 1024 * 1024;

// The name the source goes by in messages: as typed, with ".PAS" when it has no
// extension ("Type Pointer in line 7 of DECL.PAS ...").
std::string shown_source_name(std::string_view typed) {
  std::string name = cmdline::unquoted_name(typed);
  if (platform::split_name(name).extension.empty()) name += ".PAS";
  return name;
}

bool read_source(std::string_view typed, std::string& text) {
  return datafile::read_whole_file(datafile::complete_data_name(typed, ".PAS"), largest_source, "a Pascal source", text);
}

// ALIGN n: the alignment limits a compiler knows.
bool read_align(const Str& text, int& align) {
  int32_t value = 0;
  bool is_number = datafile::read_whole32(text.view(), value) == datafile::NumberReading::number;
  if (is_number && (value == 1 || value == 2 || value == 4 || value == 8 || value == 16)) {
    align = value;
    return true;
  }
  return fail(cat("ALIGN requires 1, 2, 4, 8 or 16..( see ", text.empty() ? std::string_view("ALIGN") : text.view(),
                  "..."));
}

// Which compiler wrote the file, asked only when the compilers lay the record out
// differently; false on Esc or when a script's line answers none.
bool choose_compiler(std::string_view source, datafile::PascalOptions& options) {
  if (datafile::same_for_every_compiler(source, options)) return true;
  char answer = ask_letter(cat("Which compiler wrote ", options.source_name,
                               ": Turbo Pascal, Free Pascal or Delphi ? (T/F/D)"),
                           "TFD", "no structure was made");
  if (answer == 0) return false;
  options.compiler = answer == 'T'   ? datafile::PascalCompiler::turbo_pascal
                     : answer == 'F' ? datafile::PascalCompiler::free_pascal
                                     : datafile::PascalCompiler::delphi;
  return true;
}

// The structure the source declares, or false (message shown).
bool declared_structure(const Str& source_typed, bool has_type, const Str& type_name, bool has_align,
                        const Str& align_text, datafile::FieldTable& table) {
  if (source_typed.empty()) return fail("Sintax error..( see FROM...");
  if (has_type && type_name.empty()) return fail("Sintax error..( see TYPE...");
  datafile::PascalOptions options;
  options.source_name = shown_source_name(source_typed.view());
  options.type_name = type_name.str();
  if (has_align && !read_align(align_text, options.align)) return false;
  std::string source;
  if (!read_source(source_typed.view(), source) || !choose_compiler(source, options)) return false;
  datafile::PascalRecord record = datafile::read_pascal_record(source, options);
  std::string failure = record.failure;
  if (failure.empty()) datafile::structure_of_record(record, options, table, failure);
  return failure.empty() || fail(failure);
}

}  // namespace

void create_from(session::Session& session, const Arguments& arguments, const Str& source) {
  datafile::DataFile& file = session.file;
  Arguments rest = arguments;
  Str type_name, align_text;
  bool has_type = cut_word_clause(rest, "TYPE", type_name);
  bool has_align = cut_word_clause(rest, "ALIGN", align_text);
  NewFileNames names;
  datafile::FieldTable table;
  if (!new_file_names(file, rest.view(), names) ||
      !declared_structure(source, has_type, type_name, has_align, align_text, table))
    return;
  // The data file the declaration describes stays as it is; only a missing one is made.
  if (names.has_data && !datafile::require_regular_file(names.data)) return;
  if (!may_overwrite(names.structure, "Structure file ")) return;
  if (!reviewed_structure(file, names, table, FormStart::after_last_field)) return;
  NewFile data = names.has_data ? NewFile{} : NewFile{names.data, false};
  if (!write_new_files(file, data, {names.structure, names.has_structure}, table)) return;
  if (!datafile::open_data_file(file, names.data, names.structure)) return;
  if (names.has_data) structure_command(file, Arguments("CHECK"), true, session.settings.is_undo_on);
}

void copy_structure_to(datafile::DataFile& file, const Str& typed) {
  if (!require_file_in_use(file)) return;
  if (typed.empty()) {
    fail("File name expected....");
    return;
  }
  std::string name = datafile::complete_data_name(typed.view(), ".PAS");
  if (!datafile::require_usable_name(name) || !is_writable_name(file, name)) return;
  platform::NameParts data = platform::split_name(file.data_name);
  datafile::PascalDeclaration declaration = datafile::write_pascal_declaration(
      file.table, file.table.record_length, "T" + data.name, data.name + data.extension);
  if (!declaration.failure.empty()) {
    fail(declaration.failure);
    return;
  }
  bool exists = platform::file_exists(name);
  if (exists && !ask_overwrite(name)) return;
  datafile::Rewrite rewrite;
  if (!datafile::begin_rewrite(file, name, rewrite, !exists)) return;
  datafile::rewrite_append(rewrite, declaration.text.data(), static_cast<int64_t>(declaration.text.size()));
  if (!datafile::commit_rewrite(rewrite)) {
    datafile::abandon_rewrite(rewrite);
    return;
  }
  cmdline::message(cat("Type T", data.name, " written to ", name, "...."));
}

}  // namespace records
