// bench/compare_tool.cpp: the helper of bench/compare.sh. It writes the data set
// (a file of 33-byte records NAME S21, QTY I, PRICE R, CODE L with its structure
// file and a comma-separated text export of the same rows), prints a data file
// back as that text (to check kova's results against the peers'), and is the
// "limit" of each row: a plain loop over an mmap of the file, the least work any
// program must do for the same answer. The loops that take THREADS (default 1)
// cut the file into that many ranges of records, one std::thread each, and
// combine or write the ranges' results in file order: the limit with every core.
//
//   compare_tool make N DIR                  BIG.DAT, BIG.str and big.csv in DIR
//   compare_tool make-counts N DIR           COUNTS.DAT/.str (TEN B, TENK W, ALL L: 10,
//                                            10^4 and N distinct values) and counts.csv
//   compare_tool dump FILE                   the rows of a data file as big.csv holds them
//   compare_tool count-and FILE [THREADS]    records with PRICE>10 and QTY<0
//   compare_tool count-text FILE [THREADS]   records whose NAME holds 'AB'
//   compare_tool list-below Q FILE [THREADS] NAME and QTY of the records with QTY<Q
//   compare_tool list-all FILE [THREADS]     every record as text, on stdout
//   compare_tool replace FILE [THREADS]      QTY set to 0 where it is below 0, in place
//   compare_tool sort-name IN OUT            IN's records in NAME order into OUT
//   compare_tool sort-price IN OUT           the same in PRICE order
//   compare_tool sum FILE [THREADS]          the sums of QTY and of PRICE, one a line
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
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

void write_all(const char* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = write(1, bytes + done, size - done);
    if (n <= 0) std::exit(2);
    done += static_cast<size_t>(n);
  }
}

// Runs work(t, begin, end) for t = 0 .. threads-1 on consecutive ranges of the
// records [begin, end), each in a thread of its own (the caller's takes range 0),
// and gives back the results in file order.
template <class Work>
auto on_ranges(size_t begin, size_t end, int threads, Work work) {
  const size_t parts = static_cast<size_t>(threads);
  std::vector<decltype(work(0, begin, end))> results(parts);
  auto bound = [&](size_t t) { return begin + (end - begin) * t / parts; };
  std::vector<std::thread> workers;
  for (size_t t = 1; t < parts; ++t)
    workers.emplace_back([&, t] { results[t] = work(static_cast<int>(t), bound(t), bound(t + 1)); });
  results[0] = work(0, bound(0), bound(1));
  for (std::thread& worker : workers) worker.join();
  return results;
}

// The data sets' numbers: a 64-bit linear congruential generator's top bits, the
// same on every machine.
struct Random {
  uint64_t seed;
  uint32_t operator()() {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(seed >> 33);
  }
};

int make(long count, const std::filesystem::path& directory) {
  std::ofstream(directory / "BIG.str", std::ios::binary) << datafile::structure_file_bytes(fields);
  FILE* data = std::fopen((directory / "BIG.DAT").c_str(), "wb");
  FILE* text = std::fopen((directory / "big.csv").c_str(), "wb");
  if (data == nullptr || text == nullptr) return 2;
  Random next{20261220};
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

// The file of bench/frequency.sh: 7-byte records TEN B (10 values), TENK W (10^4)
// and ALL L (every record its own value: the record number times an odd number,
// modulo 2^32, which no two numbers below 2^32 share), and their text export.
int make_counts(long count, const std::filesystem::path& directory) {
  const datafile::FieldSpec count_fields[] = {{"TEN", 'B', 1}, {"TENK", 'W', 2}, {"ALL", 'L', 4}};
  std::ofstream(directory / "COUNTS.str", std::ios::binary) << datafile::structure_file_bytes(count_fields);
  FILE* data = std::fopen((directory / "COUNTS.DAT").c_str(), "wb");
  FILE* text = std::fopen((directory / "counts.csv").c_str(), "wb");
  if (data == nullptr || text == nullptr) return 2;
  Random next{20270103};
  for (long k = 0; k < count; ++k) {
    uint8_t record[7];
    const uint32_t ten = next() % 10, tenk = next() % 10000;
    const int32_t all = static_cast<int32_t>(static_cast<uint32_t>(k) * 2654435761u);
    record[0] = static_cast<uint8_t>(ten);
    datafile::put_u16(record + 1, static_cast<uint16_t>(tenk));
    datafile::put_i32(record + 3, all);
    std::fwrite(record, 1, sizeof record, data);
    std::fprintf(text, "%u,%u,%d\n", ten, tenk, all);
  }
  return std::fclose(data) == 0 && std::fclose(text) == 0 ? 0 : 2;
}

template <class Keep>
long count_where(const char* path, int threads, Keep keep) {
  Mapped m = map_file(path, false);
  long hits = 0;
  for (long part : on_ranges(0, m.count(), threads, [&](int, size_t begin, size_t end) {
         long n = 0;
         for (size_t i = begin; i < end; ++i) n += keep(m.bytes + i * record_length);
         return n;
       }))
    hits += part;
  return hits;
}

// Text of many records, put(out, record) writing at most `room` bytes a record:
// each round gives every thread a block of records to format into a buffer of
// its own, then the buffers are written in file order.
constexpr size_t text_block = size_t{1} << 15;  // records per thread and round

template <class Put>
int write_text(const char* path, int threads, size_t room, Put put) {
  Mapped m = map_file(path, false);
  // Left uninitialized: only what is written is touched.
  std::vector<std::unique_ptr<char[]>> buffers;
  for (int t = 0; t < threads; ++t) buffers.emplace_back(new char[text_block * room]);
  const size_t round = text_block * buffers.size();
  for (size_t first = 0; first < m.count(); first += round) {
    std::vector<size_t> used =
        on_ranges(first, std::min(m.count(), first + round), threads, [&](int t, size_t begin, size_t end) {
          char* const start = buffers[static_cast<size_t>(t)].get();
          char* at = start;
          for (size_t i = begin; i < end; ++i) at = put(at, m.bytes + i * record_length);
          return static_cast<size_t>(at - start);
        });
    for (size_t t = 0; t < buffers.size(); ++t) write_all(buffers[t].get(), used[t]);
  }
  return 0;
}

// NAME and QTY of the records whose QTY is below `below`.
int list_below(const char* path, int threads, int below) {
  return write_text(path, threads, 32, [below](char* at, const uint8_t* r) {
    if (qty_of(r) >= below) return at;
    std::string_view name = name_of(r);
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = ' ';
    at = std::to_chars(at, at + 8, qty_of(r)).ptr;
    *at++ = '\n';
    return at;
  });
}

int replace(const char* path, int threads) {
  Mapped m = map_file(path, true);
  on_ranges(0, m.count(), threads, [&](int, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      uint8_t* r = m.bytes + i * record_length;
      if (qty_of(r) < 0) r[qty_at] = r[qty_at + 1] = 0;
    }
    return 0;
  });
  return munmap(m.bytes, m.size) == 0 ? 0 : 2;
}

// The exact sums, as kova keeps them: QTY in 64 bits, PRICE per exponent byte as
// the signed total of its 40-bit mantissas (128 bits hold any file's), scaled by
// the exponents once at the end.
struct Sums {
  int64_t qty = 0;
  __int128 mantissas[256] = {};
};

int sum(const char* path, int threads) {
  Mapped m = map_file(path, false);
  std::vector<Sums> parts = on_ranges(0, m.count(), threads, [&](int, size_t begin, size_t end) {
    Sums part;
    for (size_t i = begin; i < end; ++i) {
      const uint8_t* r = m.bytes + i * record_length;
      part.qty += qty_of(r);
      const uint64_t bits = datafile::real48_bits(r + price_at);
      const int64_t mantissa = static_cast<int64_t>((bits & ((uint64_t{1} << 39) - 1)) | uint64_t{1} << 39);
      part.mantissas[r[price_at]] += bits >> 39 ? -mantissa : mantissa;
    }
    return part;
  });
  int64_t qty = 0;
  long double price = 0;
  for (const Sums& part : parts) {
    qty += part.qty;
    // Byte 0 is the value 0, whatever its other bytes hold.
    for (int e = 1; e < 256; ++e) price += std::ldexp(static_cast<long double>(part.mantissas[e]), e - 129 - 39);
  }
  std::printf("%lld\n%.2Lf\n", static_cast<long long>(qty), price);
  return 0;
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
  if (what == "make-counts" && argc == 4) return make_counts(std::atol(argv[2]), argv[3]);
  // list-below takes its bound before the file.
  const int file_at = what == "list-below" ? 3 : 2;
  if (argc <= file_at) {
    std::fprintf(stderr, "usage: compare_tool make N DIR | dump FILE | count-and FILE [THREADS] | ...\n");
    return 2;
  }
  const char* file = argv[file_at];
  const int threads = argc > file_at + 1 ? std::max(1, std::atoi(argv[file_at + 1])) : 1;
  if (what == "dump") return write_text(file, 1, 64, put_row);
  if (what == "list-all") return write_text(file, threads, 64, put_row);
  if (what == "list-below") return list_below(file, threads, std::atoi(argv[2]));
  if (what == "count-and") {
    std::printf("%ld\n", count_where(file, threads, [](const uint8_t* r) { return price_of(r) > 10 && qty_of(r) < 0; }));
    return 0;
  }
  if (what == "count-text") {
    std::printf("%ld\n", count_where(file, threads, [](const uint8_t* r) {
                  return name_of(r).find("AB") != std::string_view::npos;
                }));
    return 0;
  }
  if (what == "sum") return sum(file, threads);
  if (what == "replace") return replace(file, threads);
  if (what == "sort-name" && argc == 4)
    return sort_into(file, argv[3], [](const uint8_t* r) { return name_of(r); });
  if (what == "sort-price" && argc == 4)
    return sort_into(file, argv[3], [](const uint8_t* r) { return price_of(r); });
  std::fprintf(stderr, "compare_tool: unknown work %s\n", argv[1]);
  return 2;
}
