// datafile/undo_format.h: the undo journal's file, ".NAME.DAT.kova-undo" beside a
// data file: its names, its frames encoded and decoded (here and nowhere else),
// and the scan that tells a whole journal from a torn or a damaged one.
//
// The journal is a run of frames, only ever appended to:
//   frame   = header (8 bytes) payload (up to undo_frame_payload) trailer (16 bytes)
//   header  = "KU", the frame's type, the format version (1), u32 payload length
//   trailer = u64 checksum of header and payload, u32 payload length, "KEND"
// The trailer lets the last frame be found from the end of the file without
// reading the rest; the checksum tells a whole frame from one a kill or a power
// cut left half written.
//
//   HEAD  the first frame: the record length, the data file's device and inode,
//         the command that made the change
//   RECS  old bytes of records about to be written over: the part of each record
//         held (a varint offset and a varint width: a change of a few fields
//         keeps only the bytes it can change), then runs of consecutive records,
//         each a varint gap from the end of the run before (or from record 0), a
//         varint record count, then that part of each record
//   SIZE  a file's size before records were appended to it (role, size)
//   KEPT  a whole file the change replaced, kept under its kept name (role,
//         whether the file existed, and the kept file's stamp)
//   END   a step is complete and on the disk: the change's record count so far
//         and the stamp of each of the three files after it
//   UNDO  UNDO has begun writing the old bytes back
//
// A journal reads as: HEAD, then steps, each its RECS, SIZE and KEPT frames and
// an END; the frames after the last END are a step that was interrupted; an UNDO
// frame, if any, is the last. Everything after the last whole frame is a torn
// tail (a frame cut short, or one whose checksum fails and that has nothing after
// it): the records it describes were never written, since a frame is on the disk
// before them. A frame whose checksum fails with whole frames after it, a frame
// out of order, or a run past the end of the data file is damage: such a journal
// is never obeyed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace datafile {

// {===== names

// The three files of a data file a change may touch, in this order everywhere.
enum class UndoRole : uint8_t { data = 0, structure = 1, marks = 2 };
constexpr int undo_roles = 3;

// The journal of data_name: beside the file a symbolic link of that name points
// to, as the mark list is, so a file has one journal by whatever name it is used.
std::string undo_journal_name(std::string_view data_name);
// Where a whole file the change replaced is kept: the journal's name + ".DAT",
// ".str" or ".mrk".
std::string undo_kept_name(std::string_view data_name, UndoRole role);
// Is entry_name (a name in the journal's directory) the journal of data_name, one
// of its kept files, or one of their temporary files?
bool is_undo_file_of(std::string_view data_name, std::string_view entry_name);

// {===== frames

enum class UndoFrameType : uint8_t { head = 'H', records = 'R', size = 'Z', kept = 'K', end = 'E', undo = 'U' };

constexpr int64_t undo_frame_header = 8;
constexpr int64_t undo_frame_trailer = 16;
constexpr int64_t undo_frame_payload = 64 * 1024;  // the most a frame carries
constexpr int undo_command_length = 15;

// A file as a change left it: which file (device, inode), its size and the time of
// its last change. exists false: there was none.
struct UndoStamp {
  bool exists = false;
  platform::FileStamp file;
  friend bool operator==(const UndoStamp&, const UndoStamp&) = default;
};
UndoStamp stamp_of(platform::File& file);
UndoStamp stamp_of(const std::string& path);

struct UndoHead {
  int record_length = 0;
  uint64_t device = 0, inode = 0;  // the data file the change began on
  std::string command;             // REPLACE, EDIT ...: what UNDO names
};

struct UndoEnd {
  int64_t count = 0;               // the change's records so far
  UndoStamp after[undo_roles];     // data, structure, mark list after the step
};

struct UndoKept {
  UndoRole role = UndoRole::data;
  bool existed = false;            // false: the change made the file; UNDO removes it
  UndoStamp kept;                  // the kept file, as it was kept
};

struct UndoSize {
  UndoRole role = UndoRole::data;
  int64_t old_size = 0;
};

// A whole frame: header, payload and trailer, ready to be written.
void encode_frame(UndoFrameType type, const uint8_t* payload, int64_t payload_length, std::vector<uint8_t>& frame);
std::vector<uint8_t> head_payload(const UndoHead& head);
std::vector<uint8_t> end_payload(const UndoEnd& end);
std::vector<uint8_t> kept_payload(const UndoKept& kept);
std::vector<uint8_t> size_payload(const UndoSize& size);

// The payload decoders; false when the payload is not one kova writes.
bool decode_end(const uint8_t* payload, int64_t length, UndoEnd& end);
bool decode_size(const uint8_t* payload, int64_t length, UndoSize& size);

// The part of each record a RECS frame holds: bytes offset .. offset + width - 1.
struct RecordSlice {
  int offset = 0;
  int width = 0;
};

// The bytes of a payload being built: room for a frame's payload and a run past
// it, taken once and never cleared or zeroed (a REPLACE fills one per block).
struct PayloadBytes {
  static constexpr size_t capacity = undo_frame_payload + 64 + 1000;
  std::unique_ptr<uint8_t[]> room{new uint8_t[capacity]};
  size_t used = 0;
  uint8_t* data() { return room.get(); }
  const uint8_t* data() const { return room.get(); }
  size_t size() const { return used; }
};

// A RECS payload being filled with runs of records, in file order.
struct RecordRuns {
  PayloadBytes bytes;
  int64_t next_index = 0;  // the index just after the last run
  int64_t run_count = 0;
  int record_length = 0;
  RecordSlice slice;
};
// slice: the part of each record kept (default: all of it).
void start_runs(RecordRuns& runs, int record_length, RecordSlice slice = {});
// old_records: count whole records, of which the slice is kept.
void add_run(RecordRuns& runs, int64_t first_index, const uint8_t* old_records, int64_t count);

// The fast form of add_run for a block of records of which only those flagged
// change: every run of flagged records of [0, count) added, up to the first that
// would take the payload past max_bytes; returns the records looked at (count, or
// the index of that run). Gives the bytes add_run gives run by run.
int64_t add_flagged_runs(RecordRuns& runs, int64_t first_index, const uint8_t* records, const bool* is_flagged,
                         int64_t count, int64_t max_bytes);

// Calls each(first_index, parts, count) for the runs of a RECS payload, parts
// being count slices back to back; false when the payload is not a slice of
// records of record_length and whole runs in file order.
template <typename Each>
bool for_each_run(const uint8_t* payload, int64_t length, int record_length, RecordSlice& slice, Each each);

// {===== reading

// A frame read from a journal: where it lies and its payload.
struct UndoFrame {
  UndoFrameType type = UndoFrameType::head;
  int64_t at = 0, end = 0;       // its bytes in the journal
  std::vector<uint8_t> payload;  // payload_length bytes
};

// The frame that starts at at; false when there is no whole frame there (the
// file ends first, or its checksum or trailer fails).
bool read_frame_at(platform::File& journal, int64_t at, int64_t journal_size, UndoFrame& frame);
// The frame that ends at end (found through its trailer); false as above.
bool read_frame_before(platform::File& journal, int64_t end, UndoFrame& frame);

// What a full read of a journal found.
enum class UndoState {
  missing,      // there is no journal
  complete,     // its last step is complete: UNDO may take the change back
  interrupted,  // a step was under way: its records are to be put back
  undoing,      // UNDO was under way: it is to be finished
  damaged,      // not a journal kova wrote, or damaged after: never obeyed
};

struct UndoScan {
  UndoState state = UndoState::missing;
  UndoHead head;
  int64_t head_end = 0;       // the end of the HEAD frame: the first step begins there
  int64_t whole_end = 0;      // the end of the last whole frame: a torn tail lies after
  int64_t step_start = 0;     // the end of the last END frame, else of the HEAD
  bool has_end = false;
  UndoEnd last_end;           // the last END's contents
  unsigned roles_changed = 0; // bit per role changed in place (RECS, SIZE) or replaced (KEPT)
  bool has_kept = false;      // whole files were replaced (and no record written in place)
  int64_t largest_record_end = 0;  // over every RECS run: (first + count) * record length
  int64_t smallest_size[undo_roles] = {-1, -1, -1};  // the smallest SIZE of each role, -1 none
  UndoKept kept[undo_roles];  // the KEPT frames, by role (has_kept)
  bool is_kept[undo_roles] = {};
};

// Reads every frame of the journal once, in order (memory: one frame).
UndoScan scan_journal(platform::File& journal);
// The journal's state from its last frame alone, without reading the rest: a
// complete journal is told apart at once. Anything else asks for the full scan.
bool is_complete_at_a_glance(platform::File& journal, UndoEnd& last_end, UndoHead& head);

// {===== implementation of the template

bool read_varint(const uint8_t*& at, const uint8_t* end, uint64_t& value);

template <typename Each>
bool for_each_run(const uint8_t* payload, int64_t length, int record_length, RecordSlice& slice, Each each) {
  const uint8_t *at = payload, *end = payload + length;
  uint64_t offset = 0, width = 0;
  if (!read_varint(at, end, offset) || !read_varint(at, end, width) || width == 0 ||
      offset + width > static_cast<uint64_t>(record_length))
    return false;
  slice = RecordSlice{static_cast<int>(offset), static_cast<int>(width)};
  int64_t next_index = 0;
  while (at < end) {
    uint64_t gap = 0, count = 0;
    if (!read_varint(at, end, gap) || !read_varint(at, end, count) || count == 0) return false;
    if (count > static_cast<uint64_t>(end - at) / width) return false;
    if (gap > static_cast<uint64_t>(INT64_MAX / 2 - next_index)) return false;
    int64_t first = next_index + static_cast<int64_t>(gap);
    each(first, at, static_cast<int64_t>(count));
    at += static_cast<int64_t>(count * width);
    next_index = first + static_cast<int64_t>(count);
  }
  return true;
}

}  // namespace datafile
