// datafile/open_file.h: naming, checking and opening a data file with its structure.
// Names are completed as the user means them (".DAT" default, the current directory,
// the existing spelling of each component), and a structure is checked before any
// of its descriptors is trusted.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "platform/text.h"

namespace datafile {

// A typed name with the extension (".DAT") when it has none and the current
// directory in front when it is relative; its spelling as typed, without the
// quotes that kept its case.
std::string completed_name(std::string_view typed, std::string_view extension = ".DAT");
// A typed data file name made whole: the extension (".DAT") when it has none, the
// current directory in front when it is relative, and then the existing spelling
// of every component that matches an entry ignoring case.
std::string complete_data_name(std::string_view typed, std::string_view extension = ".DAT");
// The data file's directory + name + extension, with the existing spelling when an
// entry matches ignoring case (".str" for the structure, ".mrk" for the mark list).
std::string companion_name(std::string_view data_name, std::string_view extension);
// The same as typed, without looking for the existing spelling (no directory read).
std::string companion_as_typed(std::string_view data_name, std::string_view extension);
// Is extension (any case) a companion's: ".str" or ".mrk"?
bool is_companion_extension(std::string_view extension);

// Can data_name be a data file, with every name made beside it (structure, mark
// list, backups, temporary files, the commit record)? A name the system would
// refuse or cut shows "File name too long....", a data name that would be its own
// structure or mark list (extension .str or .mrk) "Invalid file name..( see
// NAME..."; both set the error flag and give false.
bool require_usable_name(std::string_view data_name);

// True when name is a regular file or nothing at all; a FIFO, a device or a
// directory shows "File NAME is not a regular file...." (error flag set): kova
// reads and writes data files, and would wait forever on a FIFO.
bool require_regular_file(std::string_view name);

// A text file of name read whole into text (a source, a command file): false
// (message shown, error flag set) on require_regular_file's refusal, "File NAME not
// found....", "Cannot open file NAME....", "File NAME is too large for WHAT...."
// past largest bytes, or "Cannot read file NAME....".
bool read_whole_file(const std::string& name, int64_t largest, std::string_view what, std::string& text);

// Why a structure cannot be used; none when it can.
enum class StructureFault {
  none,
  empty,                 // no descriptor at all: a record of 0 bytes
  truncated,             // the size is not a whole number of descriptors
  too_many_fields,       // over 50 descriptors
  name_too_long,         // a name length byte over 15
  unknown_type,          // a type text that is not one of B C I W L R S X
  wrong_size,            // a size the type letter does not allow
  record_too_long,       // the sizes add up to over 1000 bytes
  field_outside_record,  // offset + size past the record length
};

// Checks the bytes of a whole structure file.
StructureFault check_structure(const uint8_t* bytes, int64_t size);

enum class StructureRead { ok, missing, invalid };

// Reads and checks a structure file. An invalid one shows "Invalid structure file
// NAME...." and sets the error flag; a missing one reports nothing.
StructureRead read_structure(std::string_view structure_name, FieldTable& table);
// The record length of a usable structure file, 0 when there is none; says nothing.
int record_length_of(std::string_view structure_name);

struct DataFile;

// Makes an existing data file and its structure the file in use, file: closes what
// file held, checks the structure, opens and locks the data file, loads the field
// table, opens the mark list when it exists, then the status and position
// refresh. On a failure (message shown, error flag set) file holds none.
bool open_data_file(DataFile& file, std::string_view data_name, std::string_view structure_name);

}  // namespace datafile
