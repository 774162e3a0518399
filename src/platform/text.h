// platform/text.h: Text<N>, the fixed-capacity byte string every text of kova is.
// A length and N bytes of code page 437; positions are 1-based. Storing a longer
// text keeps its first N characters, so no operation can overrun its capacity.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int N>
struct Text {
  static_assert(N >= 1 && N <= 255, "a text holds 1 to 255 characters");
  static constexpr int capacity = N;

  uint8_t len = 0;  // number of characters in use, 0..N
  char bytes[N];    // characters 1..len live in bytes[0..len-1]

  Text() = default;
  Text(std::string_view s) { assign(s); }
  Text(const char* s) { assign(std::string_view(s)); }
  template <int M>
  Text(const Text<M>& other) { assign(other.view()); }

  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(std::string_view(s)); return *this; }
  template <int M>
  Text& operator=(const Text<M>& other) { assign(other.view()); return *this; }

  // Truncating assignment: the first N characters of s.
  void assign(std::string_view s) {
    len = static_cast<uint8_t>(std::min<size_t>(s.size(), N));
    if (len > 0) std::memmove(bytes, s.data(), len);  // an empty view may hold no pointer
  }

  int length() const { return len; }
  bool empty() const { return len == 0; }
  std::string_view view() const { return std::string_view(bytes, len); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(bytes, len); }

  // Character i (1-based); the caller keeps i within 1..length.
  char& operator[](int i) { return bytes[i - 1]; }
  char operator[](int i) const { return bytes[i - 1]; }
  // Character i as a code 0..255, or 0 outside 1..length.
  uint8_t code(int i) const {
    return i >= 1 && i <= len ? static_cast<uint8_t>(bytes[i - 1]) : 0;
  }

  // Changes the length; new characters are blanks.
  void set_length(int n) {
    n = std::clamp(n, 0, N);
    for (int i = len; i < n; ++i) bytes[i] = ' ';
    len = static_cast<uint8_t>(n);
  }

  // Position (1-based) of the first occurrence of s, 0 when there is none.
  int pos(std::string_view s) const { return pos_from(s, 1); }
  int pos(char c) const { return pos_from(std::string_view(&c, 1), 1); }
  // Position of the first occurrence of s at or after position from.
  int pos_from(std::string_view s, int from) const {
    if (s.empty() || from < 1) return 0;
    size_t found = view().find(s, static_cast<size_t>(from - 1));
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
  }
  bool contains(std::string_view s) const { return pos(s) > 0; }
  bool contains(char c) const { return pos(c) > 0; }

  // Characters index..index+count-1, clipped to the text (count may run past the end).
  std::string_view copy(int index, int count) const {
    if (index < 1) index = 1;
    if (index > len || count <= 0) return {};
    int available = len - index + 1;
    return std::string_view(bytes + index - 1, std::min(count, available));
  }
  // Characters from index to the end.
  std::string_view from(int index) const { return copy(index, 255); }

  // Deletes count characters from index (clipped to the text).
  void remove(int index, int count) {
    if (index < 1 || index > len || count <= 0) return;
    count = std::min(count, len - index + 1);
    std::memmove(bytes + index - 1, bytes + index - 1 + count, len - (index - 1 + count));
    len = static_cast<uint8_t>(len - count);
  }

  // Inserts s before position index (index = length + 1 appends); the text is then
  // cut to its capacity.
  void insert(std::string_view s, int index) {
    if (index < 1) index = 1;
    if (index > len + 1) index = len + 1;
    std::string joined;
    joined.reserve(len + s.size());
    joined.append(bytes, index - 1).append(s).append(bytes + index - 1, len - (index - 1));
    assign(joined);
  }
  void insert(char c, int index) { insert(std::string_view(&c, 1), index); }

  Text& operator+=(std::string_view s) { insert(s, len + 1); return *this; }
  Text& operator+=(char c) { insert(std::string_view(&c, 1), len + 1); return *this; }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.view() == std::string_view(b); }
};

// The largest text: what concatenations give.
using Str = Text<255>;

namespace text_detail {
inline std::string_view piece(std::string_view s) { return s; }
inline std::string_view piece(const char& c) { return std::string_view(&c, 1); }
}  // namespace text_detail

// Concatenation of any texts, views and single characters, whole: a message or a
// question that names a long path keeps its end. Stored in a Str it is cut to 255.
template <typename... Parts>
std::string cat(const Parts&... parts) {
  std::string joined;
  (joined.append(text_detail::piece(parts)), ...);
  return joined;
}

// text without its leading and trailing blanks.
inline std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// text with blanks in front up to width characters; a longer text stays whole.
inline std::string right_aligned(std::string_view text, size_t width) {
  std::string aligned;
  if (text.size() < width) aligned.assign(width - text.size(), ' ');
  aligned.append(text);
  return aligned;
}

// Upper case of a-z only, as the command line and field names use it.
inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Equal when a-z and A-Z are taken as the same letters, as names are matched.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  return true;
}
