// platform/code_page.cpp: the data code page tables, built from iconv (437 from
// the screen's own table, which is the same page).
#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdio>
#include <deque>
#include <memory>
#include <cstdlib>
#include <unordered_map>

#include "platform/code_page_test_hooks.h"
#include "platform/cp437.h"

namespace platform {
namespace {

// iconv's names of the known pages, in the order of known_code_pages.
constexpr const char* iconv_names[] = {"IBM437", "IBM850", "IBM852", "IBM866", "CP1250", "CP1251", "CP1252"};
static_assert(std::size(iconv_names) == std::size(known_code_pages));

struct KnownPage {
  int number;
  const char* iconv_name;
};

struct DataPage {
  int number = 0;
  std::array<char32_t, 256> characters{};  // as exchanged: an undefined byte's C1 stand-in
  std::array<std::string, 256> utf8;       // the same, in UTF-8
  std::array<char32_t, 256> glyphs{};      // as shown: an undefined byte is U+FFFD
  std::array<std::string, 256> glyph_utf8;
  std::unordered_map<char32_t, uint8_t> bytes;
};

// What a byte the page leaves undefined shows as: one visible mark for all of
// them, never the C1 control its stand-in is (U+009D would start a terminal's
// operating-system command).
constexpr char32_t undefined_glyph = U'\uFFFD';

// The code pages of the process: the number of the page in force, and the tables
// of every page asked for so far, by place in known_code_pages (the page in force,
// and the others a listing of one text in every page showed). Tables are made
// when first asked for, so that a start that shows no stored text builds none;
// one for the whole run, as every layer shows and reads stored texts by it.
struct CodePages {
  int number = 437;
  std::unique_ptr<DataPage> built[std::size(known_code_pages)];  // none: not built yet
};
CodePages pages;

// The place of a page in known_code_pages; -1 when kova does not know it.
int place_of(int number) {
  for (size_t place = 0; place < std::size(known_code_pages); ++place)
    if (known_code_pages[place] == number) return static_cast<int>(place);
  return -1;
}

// The typed characters the data page lacks, between the key reader that meets them
// and the form or line that reports them: the keyboard's, one for the process.
struct Refusals {
  std::deque<char32_t> queued;  // decoded, the mark not read yet
  bool is_noted = false;        // read_key passed a mark since the last take
  char32_t noted = 0;
};
Refusals refusals;

// One byte through iconv into UTF-32; false when the page leaves it undefined.
bool convert_byte(iconv_t converter, uint8_t byte, char32_t& character) {
  char in[1] = {static_cast<char>(byte)};
  char32_t out[2] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  size_t in_left = 1, out_left = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) return false;
  if (out_left != sizeof out - sizeof(char32_t)) return false;
  character = out[0];
  return true;
}

// The characters of a page through iconv; defined[byte] false where it has none.
bool convert_page(const KnownPage& known, DataPage& built, bool (&defined)[256]) {
  iconv_t converter = iconv_open("UTF-32LE", known.iconv_name);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  for (int byte = 0; byte < 256; ++byte)
    defined[byte] = convert_byte(converter, static_cast<uint8_t>(byte), built.characters[byte]);
  iconv_close(converter);
  return true;
}

bool build_page(const KnownPage& known, DataPage& built) {
  bool defined[256] = {};
  if (known.number == 437) {
    // The screen's own page: ASCII below 128 and the screen's glyphs above, every
    // byte defined, as iconv's IBM437 has it. Taken from the table, the default
    // page costs a start no converter to load.
    for (int byte = 0; byte < 256; ++byte) {
      uint8_t code = static_cast<uint8_t>(byte);
      built.characters[byte] = byte < 0x80 ? static_cast<char32_t>(byte) : cp437_to_unicode(code);
      defined[byte] = true;
    }
  } else if (!convert_page(known, built, defined)) {
    return false;
  }
  built.number = known.number;
  built.bytes.clear();
  for (int byte = 0; byte < 256; ++byte)
    if (defined[byte]) built.bytes.emplace(built.characters[byte], static_cast<uint8_t>(byte));
  for (int byte = 0; byte < 256; ++byte) {
    built.glyphs[byte] = defined[byte] ? built.characters[byte] : undefined_glyph;
    if (!defined[byte]) {
      // An undefined byte is exchanged as the C1 control of its number, when that
      // is free: a CSV file carries it and gives it back, and no character the page
      // defines can be mistaken for it.
      char32_t stand_in = byte >= 0x80 && byte < 0xA0 ? static_cast<char32_t>(byte) : undefined_glyph;
      built.characters[byte] = stand_in;
      if (stand_in != undefined_glyph) built.bytes.emplace(stand_in, static_cast<uint8_t>(byte));
    }
    built.utf8[byte].clear();
    append_utf8(built.utf8[byte], built.characters[byte]);
    built.glyph_utf8[byte].clear();
    append_utf8(built.glyph_utf8[byte], built.glyphs[byte]);
  }
  return true;
}

// The tables of a known page, built when first asked for; false when the C
// library cannot convert it.
bool page_tables(int place, const DataPage*& tables) {
  std::unique_ptr<DataPage>& page = pages.built[place];
  if (!page) {
    auto built = std::make_unique<DataPage>();
    if (!build_page(KnownPage{known_code_pages[place], iconv_names[place]}, *built)) return false;
    page = std::move(built);
  }
  tables = page.get();
  return true;
}

const DataPage& data_page() {
  const DataPage* tables = nullptr;
  // The page in force was built when it was chosen (437 always builds).
  page_tables(place_of(pages.number), tables);
  return *tables;
}

}  // namespace

std::string known_code_page_list() {
  std::string list;
  for (int number : known_code_pages) list += (list.empty() ? "" : ", ") + std::to_string(number);
  return list;
}

bool select_data_code_page(int number) {
  int place = place_of(number);
  const DataPage* tables = nullptr;
  if (place < 0 || !page_tables(place, tables)) return false;
  pages.number = number;
  return true;
}

char32_t glyph_in_code_page(int number, uint8_t byte) {
  const DataPage* tables = nullptr;
  int place = place_of(number);
  if (place < 0 || !page_tables(place, tables)) return undefined_glyph;
  return tables->glyphs[byte];
}

std::string_view glyph_utf8_in_code_page(int number, uint8_t byte) {
  const DataPage* tables = nullptr;
  int place = place_of(number);
  if (place < 0 || !page_tables(place, tables)) return "\xEF\xBF\xBD";
  return tables->glyph_utf8[byte];
}

bool data_code_page_from_environment(std::string& problem) {
  const char* value = std::getenv("KOVA_CODEPAGE");
  std::string text = value == nullptr ? "" : value;
  if (text.empty()) {
    pages.number = 437;
    return true;
  }
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (*end == '\0' && select_data_code_page(static_cast<int>(number))) return true;
  problem = "KOVA_CODEPAGE=" + text + ": not a code page kova knows (" +
            known_code_page_list() + ")";
  return false;
}

int data_code_page() { return pages.number; }

char32_t data_to_unicode(uint8_t byte) { return data_page().characters[byte]; }

bool unicode_to_data(char32_t character, uint8_t& byte) {
  const auto& bytes = data_page().bytes;
  auto found = bytes.find(character);
  if (found == bytes.end()) return false;
  byte = found->second;
  return true;
}

bool is_data_character(char32_t character) {
  uint8_t byte = 0;
  return character >= 32 && character != 127 && !(character >= 0x80 && character < 0xA0) &&
         unicode_to_data(character, byte);
}

char32_t data_glyph(uint8_t byte) { return data_page().glyphs[byte]; }

std::string_view data_glyph_utf8(uint8_t byte) { return data_page().glyph_utf8[byte]; }

bool is_typed_byte(uint8_t code) {
  if (code < 128) return code >= 31 && code <= 126;
  char32_t character = data_glyph(code);
  return !(character >= 0x80 && character < 0xA0) && character != undefined_glyph;
}

std::string data_text_to_utf8(std::string_view bytes) {
  const DataPage& p = data_page();
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    if (static_cast<uint8_t>(byte) < 0x80)
      out += byte;  // every known page is ASCII below 128
    else
      out += p.utf8[static_cast<uint8_t>(byte)];
  }
  return out;
}

void queue_refused_character(char32_t character) { refusals.queued.push_back(character); }

void note_refused_character() {
  char32_t character = U'\uFFFD';
  if (!refusals.queued.empty()) {
    character = refusals.queued.front();
    refusals.queued.pop_front();
  }
  if (!refusals.is_noted) refusals.noted = character;  // the first one is told
  refusals.is_noted = true;
}

bool take_refused_character(char32_t& character) {
  if (!refusals.is_noted) return false;
  character = refusals.noted;
  refusals.is_noted = false;
  return true;
}

void forget_refused_character() { refusals.is_noted = false; }

std::string refusal_text(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  // The screen's glyph of a control code (♪ for 13) has a code, but is never typed text.
  uint8_t screen_code = unicode_to_cp437(character);
  if (screen_code != 0 && screen_code < 32) return "Character " + std::string(code) + " cannot be typed";
  return "Character " + std::string(code) + " is not in code page " + std::to_string(data_code_page());
}

TextFault utf8_to_data_text(std::string_view utf8, std::string& bytes, char32_t& refused) {
  bytes.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t character = 0;
    if (!next_utf8(utf8, at, character)) {
      refused = static_cast<uint8_t>(utf8[at]);
      return TextFault::invalid_utf8;
    }
    uint8_t byte = 0;
    if (!unicode_to_data(character, byte)) {
      refused = character;
      return TextFault::not_in_code_page;
    }
    bytes += static_cast<char>(byte);
  }
  return TextFault::none;
}

}  // namespace platform
