// datafile/undo_format.cpp: the undo journal's names, frames and the scan that
// reads a journal back. Every byte of the format is written and read here.
#include "datafile/undo_format.h"
#include "datafile/undo_format_test_hooks.h"

#include <cstring>

namespace datafile {

// {===== names

std::string undo_journal_name(std::string_view data_name) {
  platform::NameParts parts = platform::split_name(platform::link_target(std::string(data_name)));
  return parts.directory + "." + parts.name + parts.extension + ".kova-undo";
}

std::string undo_kept_name(std::string_view data_name, UndoRole role) {
  static const char* const suffixes[undo_roles] = {".DAT", ".str", ".mrk"};
  return undo_journal_name(data_name) + suffixes[static_cast<int>(role)];
}

bool is_undo_file_of(std::string_view data_name, std::string_view entry_name) {
  std::string journal = undo_journal_name(data_name);
  platform::NameParts parts = platform::split_name(journal);
  if (entry_name == parts.name + parts.extension || platform::is_temporary_of(journal, entry_name)) return true;
  for (int role = 0; role < undo_roles; ++role) {
    platform::NameParts kept = platform::split_name(undo_kept_name(data_name, static_cast<UndoRole>(role)));
    if (entry_name == kept.name + kept.extension) return true;
  }
  return false;
}

// {===== stamps

UndoStamp stamp_of(platform::File& file) {
  UndoStamp stamp;
  stamp.exists = platform::file_stamp(file, stamp.file);
  if (!stamp.exists) stamp.file = platform::FileStamp{};
  return stamp;
}

UndoStamp stamp_of(const std::string& path) {
  platform::File file;
  if (!platform::open_file(path, platform::OpenMode::read, file)) return UndoStamp{};
  UndoStamp stamp = stamp_of(file);
  platform::close_file(file);
  return stamp;
}

// {===== bytes

namespace {

constexpr uint8_t format_version = 1;
constexpr uint8_t trailer_mark[4] = {'K', 'E', 'N', 'D'};
constexpr int64_t stamp_bytes = 33;

uint64_t get_u64(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}
uint32_t get_u32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
void put_u64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void put_stamp(std::vector<uint8_t>& out, const UndoStamp& stamp) {
  out.push_back(stamp.exists ? 1 : 0);
  put_u64(out, stamp.file.device);
  put_u64(out, stamp.file.inode);
  put_u64(out, static_cast<uint64_t>(stamp.file.size));
  put_u64(out, static_cast<uint64_t>(stamp.file.changed_ns));
}
bool get_stamp(const uint8_t* bytes, UndoStamp& stamp) {
  if (bytes[0] > 1) return false;
  stamp.exists = bytes[0] == 1;
  stamp.file.device = get_u64(bytes + 1);
  stamp.file.inode = get_u64(bytes + 9);
  stamp.file.size = static_cast<int64_t>(get_u64(bytes + 17));
  stamp.file.changed_ns = static_cast<int64_t>(get_u64(bytes + 25));
  return stamp.exists || stamp == UndoStamp{};
}

bool is_role(uint8_t byte) { return byte < undo_roles; }

// A 64-bit checksum of two lanes of words that each multiply in the word before
// them: a changed, missing, zeroed or moved word changes it. About 10 GB/s, so a
// journal as long as the file costs little next to writing it.
uint64_t checksum(const uint8_t* bytes, int64_t count) {
  uint64_t a = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(count), b = 0xC2B2AE3D27D4EB4Full;
  int64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    a = (a ^ get_u64(bytes + i)) * 0xFF51AFD7ED558CCDull;
    a ^= a >> 32;
    b = (b ^ get_u64(bytes + i + 8)) * 0xC4CEB9FE1A85EC53ull;
    b ^= b >> 29;
  }
  for (; i < count; ++i) a = (a ^ bytes[i]) * 0x100000001B3ull;
  uint64_t h = a ^ (b << 31 | b >> 33);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

uint8_t* write_varint(uint8_t* out, uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<uint8_t>(value);
  return out;
}

int varint_bytes(uint64_t value) {
  int bytes = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++bytes;
  }
  return bytes;
}

}  // namespace

bool read_varint(const uint8_t*& at, const uint8_t* end, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < end; shift += 7) {
    uint8_t byte = *at++;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// {===== frames and payloads

void encode_frame(UndoFrameType type, const uint8_t* payload, int64_t payload_length, std::vector<uint8_t>& frame) {
  frame.clear();
  frame.push_back('K');
  frame.push_back('U');
  frame.push_back(static_cast<uint8_t>(type));
  frame.push_back(format_version);
  put_u32(frame, static_cast<uint32_t>(payload_length));
  frame.insert(frame.end(), payload, payload + payload_length);
  put_u64(frame, checksum(frame.data(), static_cast<int64_t>(frame.size())));
  put_u32(frame, static_cast<uint32_t>(payload_length));
  frame.insert(frame.end(), trailer_mark, trailer_mark + 4);
}

std::vector<uint8_t> head_payload(const UndoHead& head) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(head.record_length));
  put_u64(out, head.device);
  put_u64(out, head.inode);
  std::string command = head.command.substr(0, undo_command_length);
  out.push_back(static_cast<uint8_t>(command.size()));
  out.insert(out.end(), command.begin(), command.end());
  return out;
}

bool decode_head(const uint8_t* payload, int64_t length, UndoHead& head) {
  if (length < 21 || length != 21 + payload[20] || payload[20] > undo_command_length) return false;
  head.record_length = static_cast<int>(get_u32(payload));
  head.device = get_u64(payload + 4);
  head.inode = get_u64(payload + 12);
  head.command.assign(reinterpret_cast<const char*>(payload + 21), payload[20]);
  return head.record_length > 0 && head.record_length <= 65535;
}

std::vector<uint8_t> end_payload(const UndoEnd& end) {
  std::vector<uint8_t> out;
  put_u64(out, static_cast<uint64_t>(end.count));
  for (const UndoStamp& stamp : end.after) put_stamp(out, stamp);
  return out;
}

bool decode_end(const uint8_t* payload, int64_t length, UndoEnd& end) {
  if (length != 8 + undo_roles * stamp_bytes) return false;
  end.count = static_cast<int64_t>(get_u64(payload));
  for (int role = 0; role < undo_roles; ++role)
    if (!get_stamp(payload + 8 + role * stamp_bytes, end.after[role])) return false;
  return end.count >= 0;
}

std::vector<uint8_t> kept_payload(const UndoKept& kept) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(kept.role), static_cast<uint8_t>(kept.existed ? 1 : 0)};
  put_stamp(out, kept.kept);
  return out;
}

bool decode_kept(const uint8_t* payload, int64_t length, UndoKept& kept) {
  if (length != 2 + stamp_bytes || !is_role(payload[0]) || payload[1] > 1) return false;
  kept.role = static_cast<UndoRole>(payload[0]);
  kept.existed = payload[1] == 1;
  return get_stamp(payload + 2, kept.kept) && kept.existed == kept.kept.exists;
}

std::vector<uint8_t> size_payload(const UndoSize& size) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(size.role)};
  put_u64(out, static_cast<uint64_t>(size.old_size));
  return out;
}

bool decode_size(const uint8_t* payload, int64_t length, UndoSize& size) {
  if (length != 9 || !is_role(payload[0])) return false;
  size.role = static_cast<UndoRole>(payload[0]);
  size.old_size = static_cast<int64_t>(get_u64(payload + 1));
  return size.old_size >= 0;
}

void start_runs(RecordRuns& runs, int record_length, RecordSlice slice) {
  if (slice.width <= 0) slice = RecordSlice{0, record_length};
  runs.next_index = 0;
  runs.run_count = 0;
  runs.record_length = record_length;
  runs.slice = slice;
  uint8_t* out = write_varint(runs.bytes.data(), static_cast<uint64_t>(slice.offset));
  runs.bytes.used = static_cast<size_t>(write_varint(out, static_cast<uint64_t>(slice.width)) - runs.bytes.data());
}

int64_t run_bytes(const RecordRuns& runs, int64_t first_index, int64_t count) {
  return varint_bytes(static_cast<uint64_t>(first_index - runs.next_index)) + varint_bytes(static_cast<uint64_t>(count)) +
         count * runs.slice.width;
}

// Called once per run of changed records (millions of times for a REPLACE of a
// large file): one resize for the run, its varints and parts written in place.
void add_run(RecordRuns& runs, int64_t first_index, const uint8_t* old_records, int64_t count) {
  const int width = runs.slice.width, length = runs.record_length, offset = runs.slice.offset;
  uint8_t* out = write_varint(runs.bytes.data() + runs.bytes.used, static_cast<uint64_t>(first_index - runs.next_index));
  out = write_varint(out, static_cast<uint64_t>(count));
  if (width == length) {
    std::memcpy(out, old_records, static_cast<size_t>(count * length));
    out += count * length;
  } else {
    const uint8_t* from = old_records + offset;
    for (int64_t k = 0; k < count; ++k, from += length)
      for (int b = 0; b < width; ++b) *out++ = from[b];
  }
  runs.bytes.used = static_cast<size_t>(out - runs.bytes.data());
  runs.next_index = first_index + count;
  ++runs.run_count;
}

int64_t add_flagged_runs(RecordRuns& runs, int64_t first_index, const uint8_t* records, const bool* is_flagged,
                         int64_t count, int64_t max_bytes) {
  const int width = runs.slice.width, length = runs.record_length, offset = runs.slice.offset;
  uint8_t *out = runs.bytes.data() + runs.bytes.used, *limit = runs.bytes.data() + max_bytes;
  int64_t k = 0;
  while (k < count) {
    if (!is_flagged[k]) {
      ++k;
      continue;
    }
    int64_t end = k + 1;
    while (end < count && is_flagged[end]) ++end;
    // The run as far as the room holds it (a run is cut where a frame ends); the
    // division only when it may not fit.
    if ((end - k) * width + 20 > limit - out) {
      int64_t room = (limit - out - 20) / width;
      if (room <= 0) break;
      if (end - k > room) end = k + room;
    }
    out = write_varint(out, static_cast<uint64_t>(first_index + k - runs.next_index));
    out = write_varint(out, static_cast<uint64_t>(end - k));
    const uint8_t* from = records + k * length + offset;
    if (width == length) {
      std::memcpy(out, from, static_cast<size_t>((end - k) * length));
      out += (end - k) * length;
    } else {
      for (int64_t r = k; r < end; ++r, from += length)
        for (int b = 0; b < width; ++b) *out++ = from[b];
    }
    runs.next_index = first_index + end;
    ++runs.run_count;
    k = end;
  }
  runs.bytes.used = static_cast<size_t>(out - runs.bytes.data());
  return k;
}

// {===== reading frames

namespace {

bool is_frame_type(uint8_t byte) {
  for (UndoFrameType type : {UndoFrameType::head, UndoFrameType::records, UndoFrameType::size, UndoFrameType::kept,
                             UndoFrameType::end, UndoFrameType::undo})
    if (byte == static_cast<uint8_t>(type)) return true;
  return false;
}

// The header's payload length, or -1 when these 8 bytes are no frame's header.
int64_t header_length(const uint8_t* header) {
  if (header[0] != 'K' || header[1] != 'U' || !is_frame_type(header[2]) || header[3] != format_version) return -1;
  int64_t length = get_u32(header + 4);
  return length <= undo_frame_payload ? length : -1;
}

}  // namespace

bool read_frame_at(platform::File& journal, int64_t at, int64_t journal_size, UndoFrame& frame) {
  uint8_t header[undo_frame_header];
  if (journal_size - at < undo_frame_header + undo_frame_trailer ||
      platform::read_at(journal, at, header, undo_frame_header) != undo_frame_header)
    return false;
  int64_t length = header_length(header);
  int64_t whole = undo_frame_header + length + undo_frame_trailer;
  if (length < 0 || journal_size - at < whole) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(whole));
  if (platform::read_at(journal, at, bytes.data(), whole) != whole) return false;
  const uint8_t* trailer = bytes.data() + undo_frame_header + length;
  if (get_u64(trailer) != checksum(bytes.data(), undo_frame_header + length) || get_u32(trailer + 8) != length ||
      std::memcmp(trailer + 12, trailer_mark, 4) != 0)
    return false;
  frame.type = static_cast<UndoFrameType>(header[2]);
  frame.at = at;
  frame.end = at + whole;
  frame.payload.assign(bytes.begin() + undo_frame_header, bytes.begin() + undo_frame_header + length);
  return true;
}

bool read_frame_before(platform::File& journal, int64_t end, UndoFrame& frame) {
  uint8_t trailer[undo_frame_trailer];
  if (end < undo_frame_header + undo_frame_trailer ||
      platform::read_at(journal, end - undo_frame_trailer, trailer, undo_frame_trailer) != undo_frame_trailer ||
      std::memcmp(trailer + 12, trailer_mark, 4) != 0)
    return false;
  int64_t length = get_u32(trailer + 8);
  int64_t at = end - undo_frame_header - length - undo_frame_trailer;
  return length <= undo_frame_payload && at >= 0 && read_frame_at(journal, at, end, frame) && frame.end == end;
}

// {===== the scan

namespace {

// Is what lies from at to the end a torn tail (a frame a kill or a power cut cut
// short), not damage? A frame header that reads and reaches the end, too few
// bytes for a header, or bytes the disk never got (zeros).
bool is_torn_tail(platform::File& journal, int64_t at, int64_t size) {
  uint8_t header[undo_frame_header];
  if (size - at < undo_frame_header) return true;
  if (platform::read_at(journal, at, header, undo_frame_header) != undo_frame_header) return false;
  int64_t length = header_length(header);
  if (length >= 0) return at + undo_frame_header + length + undo_frame_trailer >= size;
  uint8_t block[4096];
  for (int64_t from = at; from < size;) {
    int64_t got = platform::read_at(journal, from, block, sizeof block);
    if (got <= 0) return false;
    for (int64_t i = 0; i < got; ++i)
      if (block[i] != 0) return false;
    from += got;
  }
  return true;
}

// One frame after the HEAD into the scan; false when it makes the journal damaged.
bool take_frame(const UndoFrame& frame, UndoScan& scan) {
  const uint8_t* payload = frame.payload.data();
  int64_t length = static_cast<int64_t>(frame.payload.size());
  int record_length = scan.head.record_length;
  switch (frame.type) {
    case UndoFrameType::records: {
      if (scan.has_kept) return false;
      scan.roles_changed |= 1u << static_cast<int>(UndoRole::data);
      RecordSlice slice;
      return for_each_run(payload, length, record_length, slice, [&](int64_t first, const uint8_t*, int64_t count) {
        int64_t end = (first + count) * record_length;
        if (end > scan.largest_record_end) scan.largest_record_end = end;
      });
    }
    case UndoFrameType::size: {
      UndoSize size;
      if (scan.has_kept || !decode_size(payload, length, size)) return false;
      if (size.role == UndoRole::data && size.old_size % record_length != 0) return false;
      int role = static_cast<int>(size.role);
      scan.roles_changed |= 1u << role;
      if (scan.smallest_size[role] < 0 || size.old_size < scan.smallest_size[role]) scan.smallest_size[role] = size.old_size;
      return true;
    }
    case UndoFrameType::kept: {
      UndoKept kept;
      if (scan.roles_changed != 0 && !scan.has_kept) return false;
      if (!decode_kept(payload, length, kept) || scan.is_kept[static_cast<int>(kept.role)]) return false;
      scan.has_kept = true;
      scan.roles_changed |= 1u << static_cast<int>(kept.role);
      scan.kept[static_cast<int>(kept.role)] = kept;
      scan.is_kept[static_cast<int>(kept.role)] = true;
      return true;
    }
    case UndoFrameType::end:
      if (!decode_end(payload, length, scan.last_end)) return false;
      scan.has_end = true;
      scan.step_start = frame.end;
      return true;
    // UNDO begins only on a complete journal: straight after an END.
    case UndoFrameType::undo: return length == 0 && scan.has_end && scan.step_start == frame.at;
    case UndoFrameType::head: return false;
  }
  return false;
}

}  // namespace

UndoScan scan_journal(platform::File& journal) {
  UndoScan scan;
  int64_t size = platform::file_size(journal);
  UndoFrame frame;
  // A journal is put in place with its HEAD whole: one without is damage.
  if (size < 0 || !read_frame_at(journal, 0, size, frame) || frame.type != UndoFrameType::head ||
      !decode_head(frame.payload.data(), static_cast<int64_t>(frame.payload.size()), scan.head)) {
    scan.state = UndoState::damaged;
    return scan;
  }
  scan.head_end = scan.whole_end = scan.step_start = frame.end;
  bool is_undoing = false, is_damaged = false;
  while (scan.whole_end < size && !is_damaged) {
    if (!read_frame_at(journal, scan.whole_end, size, frame)) {
      // Nothing is written after an UNDO frame: bytes there are damage.
      is_damaged = is_undoing || !is_torn_tail(journal, scan.whole_end, size);
      break;
    }
    is_damaged = is_undoing || !take_frame(frame, scan);
    is_undoing = frame.type == UndoFrameType::undo;
    if (!is_damaged) scan.whole_end = frame.end;
  }
  if (is_damaged) scan.state = UndoState::damaged;
  else if (is_undoing) scan.state = UndoState::undoing;
  else if (scan.has_end && scan.step_start == scan.whole_end) scan.state = UndoState::complete;
  else scan.state = UndoState::interrupted;
  return scan;
}

bool is_complete_at_a_glance(platform::File& journal, UndoEnd& last_end, UndoHead& head) {
  int64_t size = platform::file_size(journal);
  UndoFrame frame;
  if (size < 0 || !read_frame_before(journal, size, frame) || frame.type != UndoFrameType::end ||
      !decode_end(frame.payload.data(), static_cast<int64_t>(frame.payload.size()), last_end))
    return false;
  return read_frame_at(journal, 0, size, frame) && frame.type == UndoFrameType::head &&
         decode_head(frame.payload.data(), static_cast<int64_t>(frame.payload.size()), head);
}

}  // namespace datafile
