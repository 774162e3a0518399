// shell/filesystem_commands.cpp: DIR, RENAME, MD, RD, CD and CLS.
// Names reach these commands upper-cased, so existing entries are found ignoring
// case (the platform's name resolution); new entries get the name as typed.
#include "shell/filesystem_commands.h"

#include <string>
#include <vector>

#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "datafile/data_file.h"
#include "datafile/in_use.h"
#include "datafile/open_file.h"
#include "datafile/undo_journal.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/script_input.h"
#include "platform/system.h"
#include "screen/panel.h"
#include "shell/state.h"

namespace shell {
namespace {

constexpr uint8_t escape_key = 27;
constexpr int directory_page_lines = 18;

// The arguments as a name: without the quotes that kept its case.
std::string argument_name(const ArgumentText& arguments) { return cmdline::unquoted_name(arguments.view()); }

std::string with_slash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

// Waits for a key and reads it; an extended key is read whole and counts as 0.
uint8_t read_one_key() {
  screen::WholeKey key = screen::read_whole_key();
  return key.is_extended ? 0 : key.code;
}

// {===== DIR

struct Listing {
  std::string pattern;  // name part + extension part
  std::string saved;    // the current directory before the command
  std::string listed;   // the directory listed, ending in "/"
};

void directory_heading(const Listing& listing) {
  platform::clear_window();
  cmdline::message("Directory of " + listing.listed + " :");
}

void write_entry(int counter, const platform::DirectoryEntry& entry) {
  platform::write(right_aligned(std::to_string(counter), 4) + " " + right_aligned(entry.name, 12) +
                  " " + right_aligned(std::to_string(entry.size), 10) + " bytes");
  platform::new_line();
}

// The page prompt after a full page; in stream mode the pages run on.
void page_break(const Listing& listing) {
  if (platform::reads_lines()) return;
  state.last_key = screen::page_prompt_escaped() ? escape_key : ' ';
  directory_heading(listing);
}

// Enters the directory part when it names another directory; false (message
// shown) when it cannot be entered.
bool enter_directory(std::string directory, Listing& listing) {
  if (directory.empty() || directory == listing.listed) return true;
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (!platform::change_directory(platform::resolve_existing(directory))) {
    cmdline::fail("Can't find directory " + directory + "...");
    return false;
  }
  listing.listed = with_slash(directory);
  return true;
}

void list_entries(const Listing& listing) {
  std::vector<platform::DirectoryEntry> entries, matching;
  platform::list_directory("", entries);
  for (const auto& entry : entries)
    if (platform::matches_pattern(entry.name, listing.pattern)) matching.push_back(entry);
  int counter = 0;
  for (size_t i = 0; i < matching.size(); ++i) {
    write_entry(++counter, matching[i]);
    bool is_more = i + 1 < matching.size();
    if (counter % directory_page_lines == 0 && is_more) {
      page_break(listing);
      if (state.last_key == escape_key) break;
    }
  }
  if (counter == 0) {
    cmdline::message("No file...");
    state.last_key = escape_key;
  }
}

void end_of_directory() {
  if (state.last_key == escape_key || platform::reads_lines()) return;
  platform::write("End of directory...Press <ESC> for continue ...");
  while (read_one_key() != escape_key) {
  }
}

}  // namespace

void dir_command(const ArgumentText& arguments) {
  std::string typed = cmdline::unquoted_name(arguments.copy(1, 79));
  platform::NameParts parts = platform::split_name(typed);
  if (parts.name.empty()) parts.name = "*";
  if (parts.extension.empty()) parts.extension = ".*";
  Listing listing;
  listing.pattern = parts.name + parts.extension;
  listing.saved = platform::current_directory();
  listing.listed = with_slash(listing.saved);
  if (!enter_directory(parts.directory, listing)) return;
  state.last_key = ' ';
  directory_heading(listing);
  list_entries(listing);
  end_of_directory();
  if (listing.listed != with_slash(listing.saved)) platform::change_directory(listing.saved);
}

// A RENAME name made whole, as its messages show it: ".DAT" when it has no
// extension, and the current directory in front only when it has no folder part
// (a folder typed stays as typed). The file it names is found from it as every
// existing name is, whatever the case of its entries.
std::string rename_name(std::string_view typed) {
  std::string name = cmdline::unquoted_name(typed);
  platform::NameParts parts = platform::split_name(name);
  if (parts.extension.empty()) name += ".DAT";
  if (parts.directory.empty()) name = with_slash(platform::current_directory()) + name;
  return name;
}

void rename_command(const datafile::DataFile& in_use, const ArgumentText& arguments) {
  std::string text = arguments.str();
  size_t blank = static_cast<size_t>(cmdline::word_end(text)) - 1;
  if (blank >= text.size() || blank + 1 == text.size()) {
    cmdline::fail("Sintax error....");
    return;
  }
  std::string old_name = rename_name(text.substr(0, blank)), new_name = rename_name(text.substr(blank + 1));
  std::string old_path = platform::resolve_existing(old_name), new_path = platform::resolve_new(new_name);
  if (datafile::is_in_use_here(in_use, old_path)) {
    cmdline::fail("\a\aCurent file " + old_name + " can't be renamed...");
    return;
  }
  if (datafile::is_in_use_here(in_use, new_path)) {
    cmdline::fail("Sorry , file " + new_name + " allready exist...");
    return;
  }
  if (!platform::file_exists(old_path)) {
    cmdline::fail("Can't find " + old_name + "...");
    return;
  }
  for (const std::string* path : {&old_path, &new_path})
    if (!datafile::require_not_in_use_elsewhere(in_use, *path)) return;
  // Taken also by an entry that differs only in case, the old file itself included:
  // names are found whatever their case, so a change of case only is no new name.
  if (platform::file_exists(platform::resolve_existing(new_path))) {
    cmdline::fail("Sorry , file " + new_name + " allready exist...");
    return;
  }
  if (!platform::rename_no_replace(old_path, new_path)) {
    cmdline::fail("Cannot rename file " + old_name + "...");
    return;
  }
  // A data file's undo journal and kept files take its new name with it.
  if (!datafile::rename_undo(old_path, new_path)) {
    platform::rename_file(new_path, old_path);
    cmdline::fail("Cannot rename file " + old_name + "...");
    return;
  }
  cmdline::message("File " + old_name + " has been renamed to " + new_name + " ...");
}

void md_command(const ArgumentText& arguments) {
  std::string name = argument_name(arguments);
  if (name.empty() || !platform::make_directory(platform::resolve_new(name))) {
    cmdline::fail("Cannot create directory " + name + "...");
    return;
  }
  cmdline::message("New directory created " + name + "...");
}

void rd_command(const ArgumentText& arguments) {
  std::string name = argument_name(arguments);
  std::string path = platform::resolve_existing(name);
  // Removing the current directory would leave the program in a directory that no
  // longer exists.
  if (name.empty() || platform::same_file(path, ".") || !platform::remove_directory(path)) {
    cmdline::fail("Cannot remove directory " + name + "...");
    return;
  }
  cmdline::message("Directory " + name + " has been removed...");
}

void cd_command(const datafile::DataFile& in_use, const ArgumentText& arguments) {
  std::string name = argument_name(arguments);
  if (name.empty() || !platform::change_directory(platform::resolve_existing(name))) {
    cmdline::fail("Cannot change current directory to " + name + "...");
    return;
  }
  // Shown as an argument text holds it: a directory past its 158 characters is cut.
  ArgumentText shown(platform::current_directory());
  cmdline::message("Current directory: " + shown.str() + "...");
  // The hold only lets the message be read before the refresh clears it.
  if (!platform::reads_lines()) platform::delay(1000);
  screen::status_refresh(in_use);
}

void cls_command() { platform::clear_window(); }

}  // namespace shell
