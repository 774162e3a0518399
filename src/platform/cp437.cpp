// platform/cp437.cpp: the code page 437 table and its reverse.
// The reverse lookup is built from the same table on first use, so the two
// directions cannot drift apart.
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace platform {
namespace {

// Translates between code page 437 bytes and Unicode, and reads and writes UTF-8. One table,
// indexed by byte, gives the code point; the glyph texts are worked out from it at compile time,
// while the reverse map is filled at the first reverse lookup. Whole strings go out by joining the
// ready glyph texts. The way back takes two steps: decode a UTF-8 character, then look up its
// byte.
constexpr std::array<char32_t, 256> table = {
    // 0x00: the control range shows the PC glyphs (0 as a blank).
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20 - 0x7E: ASCII; 0x7F: house.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80: accented letters and currency.
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0: shades and box drawing.
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0: Greek letters and mathematics.
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

const std::unordered_map<char32_t, uint8_t>& reverse_table() {
  static const std::unordered_map<char32_t, uint8_t> reverse = [] {
    std::unordered_map<char32_t, uint8_t> built;
    // Byte 0 is left out because it shows a blank, as 32 does: running down to 0 would overwrite
    // 32, and a space would come back as 0, the answer for no match.
    for (int byte = 255; byte >= 1; --byte) built[table[byte]] = static_cast<uint8_t>(byte);
    built[U'\0'] = 0;
    return built;
  }();
  return reverse;
}

// The UTF-8 form of every glyph, for output that turns whole rows into text.
struct GlyphTexts {
  // Not terminated by a zero, so a glyph is read only together with its length.
  char bytes[256][4] = {};
  uint8_t length[256] = {};
};

constexpr GlyphTexts make_glyph_texts() {
  GlyphTexts built;
  for (int byte = 0; byte < 256; ++byte)
    built.length[byte] = static_cast<uint8_t>(encode_utf8(table[byte], built.bytes[byte]));
  return built;
}

constexpr GlyphTexts glyph_texts = make_glyph_texts();

}  // namespace

std::string_view cp437_glyph_utf8(uint8_t byte) {
  return std::string_view(glyph_texts.bytes[byte], glyph_texts.length[byte]);
}

char32_t cp437_to_unicode(uint8_t byte) { return table[byte]; }

uint8_t unicode_to_cp437(char32_t code_point) {
  const auto& reverse = reverse_table();
  auto found = reverse.find(code_point);
  // Control code points such as U+000A are not in the table, which holds glyphs there, so they
  // give 0 too; kova_name in files.cpp passes values below 0x80 through before asking.
  return found == reverse.end() ? 0 : found->second;
}

void append_utf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, encode_utf8(cp, bytes));
}

bool next_utf8(std::string_view text, size_t& at, char32_t& character) {
  // The caller must keep at below text.size(); an empty rest is not checked here.
  uint8_t lead = static_cast<uint8_t>(text[at]);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  // The mask keeps the lead byte's payload bits. E2 98 BA has length 3 and mask 0x0F, giving 2,
  // then 0x98, then 0x263A.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    uint8_t next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 AF would decode to 0x2F, a slash, but two bytes must give at least 0x80, so it is refused.
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  // Both outputs change only after every check has passed, so a caller can step over one bad byte
  // and try again.
  character = value;
  at += length;
  return true;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  // Exact for plain ASCII only; accented letters take two bytes and box drawing three, so the
  // string may still grow.
  out.reserve(bytes.size());
  for (char c : bytes) out.append(cp437_glyph_utf8(static_cast<uint8_t>(c)));
  return out;
}

}  // namespace platform
