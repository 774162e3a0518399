// bench/compare_tool.cpp: the helper of bench/compare.sh. It writes the data set
// (a file of 33-byte records NAME S21, QTY I, PRICE R, CODE L with its structure
// file and a comma-separated text export of the same rows), prints a data file
// back as that text (to check kova's results against the peers'), and is the
// "limit" of each row: a plain loop over an mmap of the file, the least work any
// program must do for the same answer.
//
//   compare_tool make N DIR          BIG.DAT, BIG.str and big.csv in DIR
//   compare_tool dump FILE           the rows of a data file as big.csv holds them
//   compare_tool count-and FILE      records with PRICE>10 and QTY<0
//   compare_tool count-text FILE     records whose NAME holds 'AB'
//   compare_tool list-few FILE       NAME and QTY of the records with QTY<-32700
//   compare_tool list-all FILE       every record as text, on stdout
//   compare_tool replace FILE        QTY set to 0 where it is below 0, in place
//   compare_tool sort-name IN OUT    IN's records in NAME order into OUT
//   compare_tool sort-price IN OUT   the same in PRICE order
//   compare_tool sum FILE            the sum of PRICE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/descriptor.h"

namespace {

constexpr int record_length = 33;
constexpr int name_at = 0, qty_at = 21, price_at = 23, code_at = 29;

const datafile::FieldSpec fields[] = {
    {"NAME", 'S', 21}, {"QTY", 'I', 2}, {"PRICE", 'R', 6}, {"CODE", 'L', 4}};

struct Mapped {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t count() const { return size / record_length; }
};

Mapped map_file(const char* path, bool writable) {
  Mapped m;
  int fd = open(path, writable ? O_RDWR : O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(path);
    std::exit(2);
  }
  m.size = static_cast<size_t>(st.st_size);
  if (m.size > 0) {
    void* at = mmap(nullptr, m.size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) {
      std::perror("mmap");
      std::exit(2);
    }
    madvise(at, m.size, MADV_SEQUENTIAL);
    m.bytes = static_cast<uint8_t*>(at);
  }
  close(fd);
  return m;
}

int16_t qty_of(const uint8_t* r) { return static_cast<int16_t>(r[qty_at] | r[qty_at + 1] << 8); }
int32_t code_of(const uint8_t* r) {
  uint32_t v = r[code_at] | r[code_at + 1] << 8 | r[code_at + 2] << 16 | uint32_t{r[code_at + 3]} << 24;
  return static_cast<int32_t>(v);
}

// The 6-byte real straight into the bits of a double (exact: 39 fraction bits).
double price_of(const uint8_t* r) {
  const uint8_t* p = r + price_at;
  if (p[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | p[i];
  uint64_t sign = (fraction >> 39) & 1;
  fraction &= (uint64_t{1} << 39) - 1;
  uint64_t bits = sign << 63 | uint64_t(p[0] + 1023 - 129) << 52 | fraction << 13;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string_view name_of(const uint8_t* r) {
  size_t length = std::min<size_t>(r[name_at], 20);
  return {reinterpret_cast<const char*>(r + name_at + 1), length};
}

// One row of the text export: NAME,QTY,PRICE,CODE with the price in cents.
char* put_row(char* out, const uint8_t* r) {
  std::string_view name = name_of(r);
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  *out++ = ',';
  out = std::to_chars(out, out + 8, qty_of(r)).ptr;
  *out++ = ',';
  out += std::snprintf(out, 24, "%.2f", price_of(r));
  *out++ = ',';
  out = std::to_chars(out, out + 12, code_of(r)).ptr;
  *out++ = '\n';
  return out;
}

// Buffered stdout through write(2).
struct Output {
  std::vector<char> buffer = std::vector<char>(1 << 20);
  size_t used = 0;
  char* room(size_t n) {
    if (used + n > buffer.size()) flush();
    return buffer.data() + used;
  }
  void flush() {
    for (size_t done = 0; done < used;) {
      ssize_t n = write(1, buffer.data() + done, used - done);
      if (n <= 0) std::exit(2);
      done += static_cast<size_t>(n);
    }
    used = 0;
  }
};

int make(long count, const std::filesystem::path& directory) {
  std::ofstream(directory / "BIG.str", std::ios::binary) << datafile::structure_file_bytes(fields);
  FILE* data = std::fopen((directory / "BIG.DAT").c_str(), "wb");
  FILE* text = std::fopen((directory / "big.csv").c_str(), "wb");
  if (data == nullptr || text == nullptr) return 2;
  uint64_t seed = 20261220;
  auto next = [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(seed >> 33);
  };
  uint8_t record[record_length];
  char row[128];
  for (long k = 0; k < count; ++k) {
    // The name starts with the record number in six letters, so the file is in
    // NAME order, then a few random letters.
    std::string name(6, 'A');
    for (long n = k, i = 5; i >= 0; --i, n /= 26) name[i] = static_cast<char>('A' + n % 26);
    name += ' ';
    for (uint32_t i = 0, length = 4 + next() % 10; i < length; ++i) name += static_cast<char>('A' + next() % 26);
    std::memset(record, 0, sizeof record);
    datafile::encode_text('S', 21, name, record + name_at);
    datafile::encode_number('I', static_cast<int>(next() % 65536) - 32768, record + qty_at);
    datafile::encode_number('R', static_cast<double>(next() % 100000) / 100.0, record + price_at);
    datafile::encode_number('L', static_cast<double>(next() % 1000000), record + code_at);
    std::fwrite(record, 1, record_length, data);
    std::fwrite(row, 1, static_cast<size_t>(put_row(row, record) - row), text);
  }
  return std::fclose(data) == 0 && std::fclose(text) == 0 ? 0 : 2;
}

template <class Keep>
long count_where(const char* path, Keep keep) {
  Mapped m = map_file(path, false);
  long hits = 0;
  for (size_t i = 0; i < m.count(); ++i) hits += keep(m.bytes + i * record_length);
  return hits;
}

int dump_rows(const char* path, bool only_few) {
  Mapped m = map_file(path, false);
  Output out;
  for (size_t i = 0; i < m.count(); ++i) {
    const uint8_t* r = m.bytes + i * record_length;
    if (only_few) {
      if (qty_of(r) >= -32700) continue;
      char* at = out.room(64);
      std::string_view name = name_of(r);
      std::memcpy(at, name.data(), name.size());
      at += name.size();
      *at++ = ' ';
      at = std::to_chars(at, at + 8, qty_of(r)).ptr;
      *at++ = '\n';
      out.used = static_cast<size_t>(at - out.buffer.data());
    } else {
      char* at = out.room(128);
      out.used = static_cast<size_t>(put_row(at, r) - out.buffer.data());
    }
  }
  out.flush();
  return 0;
}

int replace(const char* path) {
  Mapped m = map_file(path, true);
  for (size_t i = 0; i < m.count(); ++i) {
    uint8_t* r = m.bytes + i * record_length;
    if (qty_of(r) < 0) r[qty_at] = r[qty_at + 1] = 0;
  }
  return munmap(m.bytes, m.size) == 0 ? 0 : 2;
}

// The keys are taken out once, then sorted with the record numbers.
template <class Key>
int sort_into(const char* in, const char* out, Key key_of) {
  Mapped m = map_file(in, false);
  using K = decltype(key_of(m.bytes));
  std::vector<std::pair<K, uint32_t>> keyed(m.count());
  for (uint32_t i = 0; i < keyed.size(); ++i) keyed[i] = {key_of(m.bytes + size_t{i} * record_length), i};
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> order(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  FILE* file = std::fopen(out, "wb");
  if (file == nullptr) return 2;
  std::vector<uint8_t> block;
  block.reserve(size_t{1} << 20);
  for (uint32_t i : order) {
    const uint8_t* r = m.bytes + size_t{i} * record_length;
    block.insert(block.end(), r, r + record_length);
    if (block.size() + record_length > block.capacity()) {
      std::fwrite(block.data(), 1, block.size(), file);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), file);
  return std::fclose(file) == 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 4) return make(std::atol(argv[2]), argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: compare_tool make N DIR | dump FILE | count-and FILE | ...\n");
    return 2;
  }
  const char* file = argv[2];
  if (what == "dump" || what == "list-all") return dump_rows(file, false);
  if (what == "list-few") return dump_rows(file, true);
  if (what == "count-and") {
    std::printf("%ld\n", count_where(file, [](const uint8_t* r) { return price_of(r) > 10 && qty_of(r) < 0; }));
    return 0;
  }
  if (what == "count-text") {
    std::printf("%ld\n", count_where(file, [](const uint8_t* r) {
                  return name_of(r).find("AB") != std::string_view::npos;
                }));
    return 0;
  }
  if (what == "sum") {
    Mapped m = map_file(file, false);
    double sum = 0;
    for (size_t i = 0; i < m.count(); ++i) sum += price_of(m.bytes + i * record_length);
    std::printf("%.2f\n", sum);
    return 0;
  }
  if (what == "replace") return replace(file);
  if (what == "sort-name" && argc == 4)
    return sort_into(file, argv[3], [](const uint8_t* r) { return name_of(r); });
  if (what == "sort-price" && argc == 4)
    return sort_into(file, argv[3], [](const uint8_t* r) { return price_of(r); });
  std::fprintf(stderr, "compare_tool: unknown work %s\n", argv[1]);
  return 2;
}
