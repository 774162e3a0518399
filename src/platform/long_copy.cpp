// platform/long_copy.cpp: the copy of many bytes between two files, in the kernel
// where it can, with its room reserved first and the disk asked to start writing
// each piece as soon as it is copied.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/file_faults.h"
#include "platform/progress.h"

namespace platform {
namespace {

// Asks the disk to start writing count bytes at position of file without waiting,
// so that a later flush_file waits for less. Only a head start: what is written
// here is not yet on the disk until flush_file, so a failure (or a file system
// without it) changes nothing a reader or a crash can see.
void start_writeback(File& file, int64_t position, int64_t count) {
  if (file.is_open() && count > 0) sync_file_range(file.descriptor, position, count, SYNC_FILE_RANGE_WRITE);
}

// Starts writing the whole pages of file from started to end, and moves started
// past them: a page the next write goes on filling would be written twice.
void start_whole_pages(File& file, int64_t& started, int64_t end) {
  const int64_t whole_pages_end = end / page_bytes * page_bytes;
  if (whole_pages_end <= started) return;
  start_writeback(file, started, whole_pages_end - started);
  started = whole_pages_end;
}

// The pages of a long copy that the disk is asked to start writing: each piece of
// writeback_bytes as soon as it is copied, the disk writing it while the next is
// copied. A short copy starts none (is_on false): it would cost more than it saves.
struct WritebackStart {
  bool is_on = false;
  int64_t started = 0;  // the position up to which writing has been started
  void copied_up_to(File& to, int64_t end) {
    if (is_on) start_whole_pages(to, started, end);
  }
};

// What a copy through memory did: the bytes copied, and the side that failed.
struct Copied {
  int64_t bytes = 0;
  CopyFault fault = CopyFault::none;
};

constexpr int64_t memory_piece_bytes = 1 << 20;

// count bytes through a block of the copy's own (up to the end of from), where
// the kernel cannot copy between these two files, where its copy costs more
// (copy_in_pieces), or where the side that failed must be told.
Copied copy_through_memory(File& from, int64_t from_at, File& to, int64_t to_at, int64_t count,
                           WritebackStart& writeback, bool shows_progress = false) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[memory_piece_bytes]);
  Copied copied;
  int64_t& done = copied.bytes;
  while (done < count) {
    if (shows_progress) progress(done, count);
    int64_t got = read_at(from, from_at + done, buffer.get(), std::min(count - done, memory_piece_bytes));
    if (got < 0) return {done, CopyFault::read};
    if (got == 0) break;
    ssize_t put = 0;
    for (int64_t k = 0; k < got; k += put) {
      put = pwrite(to.descriptor, buffer.get() + k, got - k, to_at + done + k);
      if (put < 0 && errno == EINTR) put = 0;
      else if (put <= 0) return {done, CopyFault::write};
    }
    done += got;
    if (done % writeback_bytes < got) writeback.copied_up_to(to, to_at + done);
  }
  return copied;
}

int64_t bytes_or_failure(const Copied& copied) { return copied.fault == CopyFault::none ? copied.bytes : -1; }

// The kernel's copy moves whole pages of the source; where they fall across two
// pages of the target (the positions differ by other than whole pages) it costs
// about a third more than passing the bytes through memory, which does not care.
int64_t copy_in_pieces(File& from, int64_t from_at, File& to, int64_t to_at, int64_t count,
                       WritebackStart& writeback) {
  if ((from_at - to_at) % page_bytes != 0)
    return bytes_or_failure(copy_through_memory(from, from_at, to, to_at, count, writeback));
  int64_t done = 0;
  while (done < count) {
    off_t in = from_at + done, out = to_at + done;
    ssize_t moved = copy_file_range(from.descriptor, &in, to.descriptor, &out,
                                    std::min(count - done, writeback_bytes), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      int64_t rest =
          bytes_or_failure(copy_through_memory(from, from_at + done, to, to_at + done, count - done, writeback));
      return rest < 0 ? -1 : done + rest;
    }
    if (moved < 0) return -1;
    if (moved == 0) break;
    done += moved;
    writeback.copied_up_to(to, to_at + done);
  }
  return done;
}

// The room for count bytes at position, taken before a long copy: blocks laid out
// at once cost less than one at a time, and a full disk is found before anything
// is copied. The size stays; room past the end is given back by any cut of the
// file (truncate_file), which every caller of a failed copy makes. A file system
// without it (or an interrupted call) copies without a reservation; any other
// failure (no room, a disk error) fails the copy before its first byte.
bool reserve_room(File& file, int64_t position, int64_t count) {
  if (fallocate(file.descriptor, FALLOC_FL_KEEP_SIZE, position, count) == 0) return true;
  return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL || errno == EINTR;
}

// The reservation past what was copied, when the source ended first.
void give_back_room(File& file) {
  int64_t size = file_size(file);
  if (size >= 0) truncate_file(file, size);
}

}  // namespace

CopyFault copy_whole_file(File& from, File& to) {
  if (!from.is_open() || !to.is_open()) return from.is_open() ? CopyFault::write : CopyFault::read;
  if (write_fault_fires()) return CopyFault::write;
  int64_t size = file_size(from);
  if (size < 0) return CopyFault::read;
  WritebackStart writeback{size >= writeback_bytes, 0};
  return copy_through_memory(from, 0, to, 0, size, writeback, true).fault;
}

int64_t copy_range(File& from, int64_t from_at, File& to, int64_t to_at, int64_t count) {
  if (!from.is_open() || !to.is_open() || from_at < 0 || to_at < 0 || count < 0) return -1;
  if (write_fault_fires()) return -1;
  WritebackStart writeback{count >= writeback_bytes, to_at};
  if (writeback.is_on && !reserve_room(to, to_at, count)) {
    give_back_room(to);
    return -1;
  }
  int64_t done = copy_in_pieces(from, from_at, to, to_at, count, writeback);
  if (writeback.is_on && done >= 0 && done < count) give_back_room(to);
  return done;
}

void start_writeback_every(File& file, int64_t& started, int64_t end) {
  if (end - started >= writeback_bytes) start_whole_pages(file, started, end);
}

}  // namespace platform
