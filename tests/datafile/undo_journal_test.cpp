// datafile/undo_journal_test.cpp: the undo journal: its payloads and runs read
// back as written; seeded random changes in place (records and appends, in one or
// more steps) undone byte for byte; a change stopped before each of its writes,
// as a kill would stop it, and a journal cut at every length, each found whole
// or rolled back by the next recovery; an interrupted UNDO finished; a failed
// step rolled back at once; journals that are damaged or do not fit the file
// left alone and told.
#include <algorithm>
#include <filesystem>
#include <random>

#include "cmdline/message.h"
#include "data_fixture.h"
#include "datafile/undo_format.h"
#include "datafile/undo_format_test_hooks.h"
#include "datafile/undo_journal.h"
#include "datafile/undo_restore.h"
#include "platform/file_faults_test_hooks.h"

namespace {

constexpr int record_length = 7;

// {===== the format

TEST(UndoFormat, PayloadsReadBackAsWritten) {
  datafile::UndoHead head{12, 0x0102030405060708ull, 99, "APPEND FROM"}, head_back;
  std::vector<uint8_t> bytes = datafile::head_payload(head);
  ASSERT_TRUE(datafile::decode_head(bytes.data(), static_cast<int64_t>(bytes.size()), head_back));
  EXPECT_EQ(head_back.record_length, 12);
  EXPECT_EQ(head_back.device, head.device);
  EXPECT_EQ(head_back.inode, 99u);
  EXPECT_EQ(head_back.command, "APPEND FROM");

  datafile::UndoEnd end, end_back;
  end.count = 884;
  end.after[0] = {true, {1, 2, 3, 4}};
  end.after[2] = {true, {5, 6, 7, -8}};
  bytes = datafile::end_payload(end);
  ASSERT_TRUE(datafile::decode_end(bytes.data(), static_cast<int64_t>(bytes.size()), end_back));
  EXPECT_EQ(end_back.count, 884);
  for (int role = 0; role < datafile::undo_roles; ++role) EXPECT_EQ(end_back.after[role], end.after[role]) << role;

  datafile::UndoKept kept{datafile::UndoRole::marks, true, {true, {9, 10, 11, 12}}}, kept_back;
  bytes = datafile::kept_payload(kept);
  ASSERT_TRUE(datafile::decode_kept(bytes.data(), static_cast<int64_t>(bytes.size()), kept_back));
  EXPECT_EQ(kept_back.role, datafile::UndoRole::marks);
  EXPECT_EQ(kept_back.kept, kept.kept);

  datafile::UndoSize size{datafile::UndoRole::data, 7000}, size_back;
  bytes = datafile::size_payload(size);
  ASSERT_TRUE(datafile::decode_size(bytes.data(), static_cast<int64_t>(bytes.size()), size_back));
  EXPECT_EQ(size_back.old_size, 7000);

  // What kova never writes is refused.
  struct Refused {
    const char* what;
    std::vector<uint8_t> bytes;
    bool (*decode)(const std::vector<uint8_t>&);
  } refused[] = {
      {"a role past the mark list", {3, 0, 0, 0, 0, 0, 0, 0, 0},
       [](const std::vector<uint8_t>& b) { datafile::UndoSize s; return datafile::decode_size(b.data(), 9, s); }},
      {"a size payload one byte short", {0, 0, 0, 0, 0, 0, 0, 0},
       [](const std::vector<uint8_t>& b) { datafile::UndoSize s; return datafile::decode_size(b.data(), 8, s); }},
      {"a head with a record length of 0", datafile::head_payload({0, 1, 1, "X"}),
       [](const std::vector<uint8_t>& b) {
         datafile::UndoHead h;
         return datafile::decode_head(b.data(), static_cast<int64_t>(b.size()), h);
       }},
  };
  for (const Refused& r : refused) EXPECT_FALSE(r.decode(r.bytes)) << r.what;
}

// Runs of records in file order, each record's slice kept (all of it, or a few
// bytes of it), read back as written; cut anywhere inside a run, refused.
TEST(UndoFormat, RunsReadBackInFileOrderAndMalformedOnesAreRefused) {
  constexpr int length = 5;
  std::mt19937 random(25);
  for (int round = 0; round < 200; ++round) {
    datafile::RecordSlice slice{static_cast<int>(random() % length), 0};
    slice.width = round % 2 == 0 ? length - slice.offset : 1 + static_cast<int>(random() % (length - slice.offset));
    if (round % 4 == 0) slice = {0, length};
    datafile::RecordRuns runs;
    datafile::start_runs(runs, length, slice);
    std::vector<std::tuple<int64_t, std::vector<uint8_t>>> expected;
    std::vector<int64_t> boundaries = {static_cast<int64_t>(runs.bytes.size())};
    int64_t next = 0;
    for (int k = 0; k < 1 + static_cast<int>(random() % 6); ++k) {
      int64_t first = next + static_cast<int64_t>(random() % 300) * (round % 3 == 0 ? 1000003 : 1);
      int64_t count = 1 + random() % 4;
      std::vector<uint8_t> old(static_cast<size_t>(count * length)), parts;
      for (uint8_t& b : old) b = static_cast<uint8_t>(random());
      for (int64_t r = 0; r < count; ++r)
        parts.insert(parts.end(), old.begin() + r * length + slice.offset, old.begin() + r * length + slice.offset + slice.width);
      int64_t before = static_cast<int64_t>(runs.bytes.size()), needed = datafile::run_bytes(runs, first, count);
      datafile::add_run(runs, first, old.data(), count);
      EXPECT_EQ(static_cast<int64_t>(runs.bytes.size()) - before, needed);
      boundaries.push_back(static_cast<int64_t>(runs.bytes.size()));
      expected.emplace_back(first, parts);
      next = first + count;
    }
    size_t seen = 0;
    datafile::RecordSlice read_slice;
    EXPECT_TRUE(datafile::for_each_run(runs.bytes.data(), static_cast<int64_t>(runs.bytes.size()), length, read_slice,
                                       [&](int64_t first, const uint8_t* parts, int64_t count) {
                                         ASSERT_LT(seen, expected.size());
                                         EXPECT_EQ(first, std::get<0>(expected[seen]));
                                         EXPECT_EQ(std::vector<uint8_t>(parts, parts + count * slice.width),
                                                   std::get<1>(expected[seen]));
                                         ++seen;
                                       }));
    EXPECT_EQ(seen, expected.size());
    EXPECT_EQ(read_slice.offset, slice.offset);
    EXPECT_EQ(read_slice.width, slice.width);
    for (int64_t cut = 0; cut < static_cast<int64_t>(runs.bytes.size()); ++cut) {
      bool is_boundary = std::find(boundaries.begin(), boundaries.end(), cut) != boundaries.end();
      EXPECT_EQ(datafile::for_each_run(runs.bytes.data(), cut, length, read_slice, [](int64_t, const uint8_t*, int64_t) {}),
                is_boundary)
          << "cut at " << cut << " of " << runs.bytes.size();
    }
  }
  // A slice that is no part of a record, and a run of no record.
  datafile::RecordSlice slice;
  const uint8_t past_the_record[] = {3, 3}, empty_run[] = {0, 5, 0, 0};
  EXPECT_FALSE(datafile::for_each_run(past_the_record, 2, length, slice, [](int64_t, const uint8_t*, int64_t) {}));
  EXPECT_FALSE(datafile::for_each_run(empty_run, 4, length, slice, [](int64_t, const uint8_t*, int64_t) {}));
}

// {===== changes in place

// One change to the test file: its steps, each a list of writes of records
// (first index, count: new bytes made from the seed, within the fixture's slice)
// or an append of records.
struct Write {
  int64_t first;
  int64_t count;
  bool is_append;
};
using Step = std::vector<Write>;

class UndoJournalTest : public fixture::DataTest {
 public:
  void SetUp() override {
    fixture::DataTest::SetUp();
    data_name = dir.file("F.DAT");
    structure_name = dir.file("F.str");
    write_structure(record_length);
  }
  void write_structure(int length) {
    ASSERT_TRUE(dir.write_file("F.str", fixture::structure_bytes(fixture::packed({{"A", 'S', length, 0}}))));
  }
  void TearDown() override {
    platform::clear_file_faults();
    platform::close_file(data);
    fixture::DataTest::TearDown();
  }
  // A file of records, every byte of it different from its neighbours.
  std::string records(int count, int seed) {
    std::string bytes;
    for (int i = 0; i < count * record_length; ++i) bytes += static_cast<char>((i * 31 + seed * 17) % 251);
    return bytes;
  }
  void open(const std::string& bytes) {
    platform::close_file(data);
    ASSERT_TRUE(dir.write_file("F.DAT", bytes));
    ASSERT_TRUE(platform::open_file(data_name, platform::OpenMode::read_write, data));
  }
  std::string now() { return dir.read_file("F.DAT"); }
  datafile::UndoFiles files() {
    return datafile::UndoFiles{nullptr, data_name, structure_name, dir.file("F.mrk"), &data, nullptr, nullptr};
  }
  // Runs a step through the writer as a command does; false at the first failure
  // (left as a kill there would leave it), without its END when is_ended is false.
  bool run_step(datafile::UndoWriter& writer, const Step& step, int seed, bool is_ended = true,
                bool writes_data = true) {
    if (!datafile::undo_begin_step(writer)) return false;
    std::vector<std::string> news;
    for (const Write& w : step) {
      std::string bytes = records(static_cast<int>(w.count), seed + static_cast<int>(w.first));
      if (w.is_append) {
        news.push_back(bytes);
        if (!datafile::undo_note_size(writer, datafile::UndoRole::data, platform::file_size(data))) return false;
        continue;
      }
      std::string old(static_cast<size_t>(w.count * record_length), '\0');
      platform::read_at(data, w.first * record_length, old.data(), w.count * record_length);
      // A change of some fields writes no byte outside them.
      for (int64_t k = 0; k < w.count * record_length; ++k)
        if (k % record_length < slice.offset || k % record_length >= slice.offset + slice.width) bytes[k] = old[k];
      news.push_back(bytes);
      if (!datafile::undo_add_records(writer, w.first, reinterpret_cast<const uint8_t*>(old.data()), w.count))
        return false;
    }
    if (!datafile::undo_make_durable(writer)) return false;
    for (size_t i = 0; i < step.size() && writes_data; ++i) {
      int64_t at = step[i].is_append ? platform::file_size(data) : step[i].first * record_length;
      if (!platform::write_at(data, at, news[i].data(), static_cast<int64_t>(news[i].size()))) return false;
    }
    platform::File* touched[datafile::undo_roles] = {&data, nullptr, nullptr};
    return platform::flush_data(data) && (!is_ended || datafile::undo_end_step(writer, 1, touched));
  }
  // A random step over a file of records records: writes that may overlap,
  // in file order within the step, and now and then an append.
  Step random_step(std::mt19937& random, int64_t records) {
    Step step;
    int64_t at = static_cast<int64_t>(random() % 5);
    while (at < records) {
      int64_t count = std::min<int64_t>(1 + random() % 3, records - at);
      step.push_back({at, count, false});
      at += count + static_cast<int64_t>(random() % 40);
    }
    if (random() % 3 == 0) step.push_back({0, 1 + static_cast<int64_t>(random() % 3), true});
    return step;
  }
  // The file's time of change a second later, as a write by another program
  // after the change would leave it.
  void later() {
    auto path = std::filesystem::path(data_name);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
  }
  // The journal holds one complete step, which UNDO can take back.
  void expect_first_step_only() {
    ASSERT_TRUE(platform::open_file(data_name, platform::OpenMode::read_write, data));
    datafile::UndoFiles undo_files = files();
    datafile::UndoChange change;
    EXPECT_EQ(datafile::check_last_change(undo_files, change), datafile::UndoCheck::ready);
    EXPECT_EQ(change.count, 1);
    platform::close_file(data);
  }
  bool recover_says(const std::string& text) {
    for (const std::string& line : lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string data_name, structure_name;
  platform::File data;
  datafile::RecordSlice slice{0, record_length};  // the bytes of a record a step may change
};

TEST_F(UndoJournalTest, UndoPutsEveryRecordOfEveryStepBackByteForByte) {
  std::mt19937 random(2025);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string original = records(300 + round, round);
    open(original);
    datafile::UndoWriter writer;
    datafile::undo_prepare(writer, data_name, data, record_length, "EDIT");
    // Every other round the journal keeps only the part of each record a step changes.
    int offset = static_cast<int>(random() % record_length);
    slice = round % 2 == 0 ? datafile::RecordSlice{0, record_length}
                           : datafile::RecordSlice{offset, 1 + static_cast<int>(random() % (record_length - offset))};
    datafile::undo_keep_slice(writer, slice);
    int steps = 1 + round % 3;
    for (int s = 0; s < steps; ++s) ASSERT_TRUE(run_step(writer, random_step(random, 300), round * 10 + s));
    datafile::undo_close(writer);
    ASSERT_NE(now(), original);
    datafile::UndoFiles undo_files = files();
    datafile::UndoChange change;
    ASSERT_EQ(datafile::check_last_change(undo_files, change), datafile::UndoCheck::ready);
    EXPECT_EQ(change.command, "EDIT");
    EXPECT_EQ(change.count, steps);
    bool is_undone = false;
    ASSERT_EQ(datafile::undo_last_change(undo_files, change, is_undone), datafile::UndoCheck::ready);
    EXPECT_TRUE(is_undone);
    EXPECT_EQ(now(), original);
    EXPECT_FALSE(platform::file_exists(datafile::undo_journal_name(data_name)));
    EXPECT_EQ(datafile::check_last_change(undo_files, change), datafile::UndoCheck::nothing);
  }
}

// The fast form that journals a block of flagged records in one call gives the
// journal byte for byte that the plain one gives run by run: random flags of
// every density, a slice or whole records, runs cut where frames fill up.
TEST_F(UndoJournalTest, FlaggedBlocksGiveTheJournalOfTheirRunsOneByOne) {
  std::mt19937 random(26);
  const int blocks = 40, per_block = 3000;
  std::string original = records(blocks * per_block, 8);
  open(original);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<bool> flagged(blocks * per_block);
    int density = static_cast<int>(random() % 101);
    for (size_t k = 0; k < flagged.size(); ++k) flagged[k] = static_cast<int>(random() % 100) < density;
    datafile::RecordSlice kept = round % 2 == 0 ? datafile::RecordSlice{0, record_length} : datafile::RecordSlice{2, 3};
    std::string journals[2];
    for (int fast = 0; fast < 2; ++fast) {
      datafile::UndoWriter writer;
      datafile::undo_prepare(writer, data_name, data, record_length, "REPLACE");
      datafile::undo_keep_slice(writer, kept);
      ASSERT_TRUE(datafile::undo_begin_step(writer));
      for (int b = 0; b < blocks; ++b) {
        const int64_t first = int64_t{b} * per_block;
        const uint8_t* block = reinterpret_cast<const uint8_t*>(original.data()) + first * record_length;
        if (fast) {
          bool flags[per_block];
          for (int k = 0; k < per_block; ++k) flags[k] = flagged[first + k];
          ASSERT_TRUE(datafile::undo_add_flagged(writer, first, block, flags, per_block));
          continue;
        }
        for (int k = 0; k < per_block;) {
          if (!flagged[first + k]) {
            ++k;
            continue;
          }
          int end = k;
          while (end < per_block && flagged[first + end]) ++end;
          ASSERT_TRUE(datafile::undo_add_records(writer, first + k, block + k * record_length, end - k));
          k = end;
        }
      }
      ASSERT_TRUE(datafile::undo_make_durable(writer));
      datafile::undo_close(writer);
      journals[fast] = dir.read_file(".F.DAT.kova-undo");
      std::filesystem::remove(datafile::undo_journal_name(data_name));
    }
    EXPECT_TRUE(journals[0] == journals[1]) << journals[0].size() << " and " << journals[1].size() << " bytes";
  }
}

// The change stopped before each of its writes in turn (the kill of a real run):
// the next recovery leaves the file as before the step, or as after it when its
// END was written; an earlier complete step always stays.
TEST_F(UndoJournalTest, AStepStoppedBeforeAnyWriteIsRolledBackAtTheNextUse) {
  std::mt19937 random(7);
  Step first = random_step(random, 200), second = random_step(random, 200);
  std::string original = records(200, 3);
  for (int stop = 1;; ++stop) {
    SCOPED_TRACE("stopped before write " + std::to_string(stop));
    support::fresh_console(true);
    open(original);
    datafile::UndoWriter writer;
    datafile::undo_prepare(writer, data_name, data, record_length, "REPLACE");
    ASSERT_TRUE(run_step(writer, first, 1));
    std::string after_first = now();
    platform::fail_write_after(stop);
    bool is_whole = run_step(writer, second, 2);
    platform::clear_file_faults();
    std::string after_second = now();
    // A kill: the live temporary stays for the next kova, the handles close.
    platform::keep_temporary(writer.temporary);
    platform::close_file(writer.file);
    platform::close_file(data);
    EXPECT_EQ(datafile::recover_undo(data_name), datafile::UndoRecovery::done);
    if (is_whole) {
      EXPECT_EQ(now(), after_second);
      break;
    }
    EXPECT_EQ(now(), after_first);
    EXPECT_TRUE(after_second == after_first || recover_says("An interrupted REPLACE of " + data_name + " was undone...."));
    // What stays is the first step, complete: UNDO takes it back.
    ASSERT_TRUE(platform::open_file(data_name, platform::OpenMode::read_write, data));
    datafile::UndoFiles undo_files = files();
    datafile::UndoChange change;
    bool is_undone = false;
    ASSERT_EQ(datafile::undo_last_change(undo_files, change, is_undone), datafile::UndoCheck::ready);
    EXPECT_EQ(change.count, 1);
    EXPECT_EQ(now(), original);
    ASSERT_LT(stop, 100);
  }
}

// A journal cut at every length (a torn last write, or a power cut's lost tail):
// never damage; the step whose frames are not whole is one that wrote nothing.
TEST_F(UndoJournalTest, AJournalCutAtAnyLengthIsATornTailNotDamage) {
  std::mt19937 random(11);
  std::string original = records(150, 5);
  open(original);
  datafile::UndoWriter writer;
  datafile::undo_prepare(writer, data_name, data, record_length, "EDIT");
  ASSERT_TRUE(run_step(writer, random_step(random, 150), 1));
  int64_t first_end = writer.size;
  std::string after_first = now();
  // The second step's frames are on the disk, its records not yet written: a
  // kill there, with the journal then cut anywhere in that step.
  ASSERT_TRUE(run_step(writer, random_step(random, 40), 2, false, false));
  datafile::undo_close(writer);
  platform::close_file(data);
  std::string journal = dir.read_file(".F.DAT.kova-undo");
  for (int64_t length = first_end; length <= static_cast<int64_t>(journal.size()); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(journal.size()));
    support::fresh_console(true);
    ASSERT_TRUE(dir.write_file(".F.DAT.kova-undo", journal.substr(0, static_cast<size_t>(length))));
    EXPECT_EQ(datafile::recover_undo(data_name), datafile::UndoRecovery::done);
    EXPECT_FALSE(recover_says("does not fit"));
    EXPECT_EQ(now(), after_first);
    expect_first_step_only();
  }
  // And zeros where the disk never got the tail.
  ASSERT_TRUE(dir.write_file(".F.DAT.kova-undo", dir.read_file(".F.DAT.kova-undo") + std::string(300, '\0')));
  EXPECT_EQ(datafile::recover_undo(data_name), datafile::UndoRecovery::done);
  expect_first_step_only();
}

TEST_F(UndoJournalTest, AKilledUndoIsFinishedAtTheNextUse) {
  std::mt19937 random(3);
  std::string original = records(400, 9);
  for (int stop : {2, 3, 4}) {
    SCOPED_TRACE("UNDO stopped before write " + std::to_string(stop));
    support::fresh_console(true);
    open(original);
    datafile::UndoWriter writer;
    datafile::undo_prepare(writer, data_name, data, record_length, "EDIT");
    for (int s = 0; s < 4; ++s) ASSERT_TRUE(run_step(writer, random_step(random, 400), s));
    datafile::undo_close(writer);
    datafile::UndoFiles undo_files = files();
    datafile::UndoChange change;
    bool is_undone = true;
    platform::fail_write_after(stop);  // 1: the UNDO frame; then the old records
    datafile::undo_last_change(undo_files, change, is_undone);
    platform::clear_file_faults();
    EXPECT_FALSE(is_undone);
    platform::close_file(data);
    EXPECT_EQ(datafile::recover_undo(data_name), datafile::UndoRecovery::done);
    EXPECT_TRUE(recover_says("An interrupted UNDO of " + data_name + " was completed...."));
    EXPECT_EQ(now(), original);
    EXPECT_FALSE(platform::file_exists(datafile::undo_journal_name(data_name)));
  }
}

// No room for the journal part way: the step's records written so far go back
// at once, and a change with a complete step before keeps that step.
TEST_F(UndoJournalTest, AStepThatCannotBeJournaledIsRolledBackAtOnce) {
  std::mt19937 random(5);
  std::string original = records(2000, 2);
  Step big;
  for (int64_t at = 0; at < 2000; at += 2) big.push_back({at, 1, false});  // several frames
  for (bool has_first_step : {false, true}) {
    SCOPED_TRACE(has_first_step ? "after a complete step" : "the first step");
    open(original);
    datafile::UndoWriter writer;
    datafile::undo_prepare(writer, data_name, data, record_length, "REPLACE");
    if (has_first_step) {
      ASSERT_TRUE(run_step(writer, random_step(random, 2000), 1));
    }
    std::string before = now();
    // Frames of the step pass, records are written, then a later frame fails.
    ASSERT_TRUE(datafile::undo_begin_step(writer));
    for (const Write& w : big) {
      std::string old = before.substr(static_cast<size_t>(w.first * record_length), record_length);
      ASSERT_TRUE(datafile::undo_add_records(writer, w.first, reinterpret_cast<const uint8_t*>(old.data()), 1));
      if (w.first == 1000) {
        ASSERT_TRUE(datafile::undo_make_durable(writer));
        for (int64_t k = 0; k <= 1000; k += 2) platform::write_at(data, k * record_length, "xxxxxxx", record_length);
        platform::fail_write_after(1);
      }
    }
    EXPECT_FALSE(datafile::undo_make_durable(writer));
    platform::clear_file_faults();
    platform::File* files[datafile::undo_roles] = {&data, nullptr, nullptr};
    EXPECT_TRUE(datafile::undo_roll_back_step(writer, files));
    EXPECT_EQ(now(), before);
    datafile::undo_close(writer);
    EXPECT_EQ(platform::file_exists(datafile::undo_journal_name(data_name)), has_first_step);
  }
}

// {===== journals that are not obeyed

TEST_F(UndoJournalTest, AJournalThatIsDamagedOrDoesNotFitIsLeftAloneAndTold) {
  std::mt19937 random(13);
  std::string original = records(300, 4);
  struct Case {
    const char* what;
    void (*spoil)(UndoJournalTest& test, std::string& journal, std::string& data);
  } cases[] = {
      {"a byte of a middle frame changed",
       [](UndoJournalTest&, std::string& journal, std::string&) { journal[journal.size() / 2] ^= 0x40; }},
      {"the head damaged", [](UndoJournalTest&, std::string& journal, std::string&) { journal[10] ^= 1; }},
      {"records past the end of the file",
       [](UndoJournalTest&, std::string&, std::string& data) { data.resize(data.size() / 2 / record_length * record_length); }},
      {"a frame out of order: a second head",
       [](UndoJournalTest&, std::string& journal, std::string&) {
         int64_t head = 8 + static_cast<int64_t>(journal[4]) + 16;
         journal += journal.substr(0, static_cast<size_t>(head));
       }},
      {"bytes after the last frame that are no frame",
       [](UndoJournalTest&, std::string& journal, std::string&) { journal += std::string(40, 'x'); }},
      {"another record length",
       [](UndoJournalTest& test, std::string&, std::string&) { test.write_structure(record_length + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::fresh_console(true);
    write_structure(record_length);
    open(original);
    datafile::UndoWriter writer;
    datafile::undo_prepare(writer, data_name, data, record_length, "REPLACE");
    ASSERT_TRUE(run_step(writer, random_step(random, 300), 1, false));  // interrupted: the next USE would act
    datafile::undo_close(writer);
    platform::close_file(data);
    std::string journal = dir.read_file(".F.DAT.kova-undo"), bytes = now();
    c.spoil(*this, journal, bytes);
    ASSERT_TRUE(dir.write_file(".F.DAT.kova-undo", journal));
    ASSERT_TRUE(dir.write_file("F.DAT", bytes));
    EXPECT_EQ(datafile::recover_undo(data_name), datafile::UndoRecovery::unusable);
    EXPECT_TRUE(recover_says("The undo copy " + datafile::undo_journal_name(data_name) + " does not fit " + data_name +
                             ": nothing was changed...."));
    EXPECT_EQ(dir.read_file(".F.DAT.kova-undo"), journal);
    EXPECT_EQ(now(), bytes);
    std::filesystem::remove(dir.file(".F.DAT.kova-undo"));
  }
}

// A complete journal no longer fits once the file changed without it (another
// program, later: a new time of change), or is another file of that name: UNDO
// refuses, and nothing changes.
TEST_F(UndoJournalTest, UndoRefusesAFileThatChangedSinceTheChange) {
  std::mt19937 random(17);
  struct Case {
    const char* what;
    void (*change)(UndoJournalTest& test);
  } cases[] = {
      {"a record written after",
       [](UndoJournalTest& t) {
         platform::write_at(t.data, 0, "zzzzzzz", record_length);
         t.later();
       }},
      {"a record appended after",
       [](UndoJournalTest& t) { platform::write_at(t.data, platform::file_size(t.data), "zzzzzzz", record_length); }},
      {"another file under the name", [](UndoJournalTest& t) {
         std::string bytes = t.now();
         platform::close_file(t.data);
         std::filesystem::remove(t.data_name);
         t.open(bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::fresh_console(true);
    cmdline::is_error = false;
    open(records(100, 6));
    datafile::UndoWriter writer;
    datafile::undo_prepare(writer, data_name, data, record_length, "REPLACE");
    ASSERT_TRUE(run_step(writer, random_step(random, 100), 1));
    datafile::undo_close(writer);
    c.change(*this);
    std::string before = now(), journal = dir.read_file(".F.DAT.kova-undo");
    datafile::UndoFiles undo_files = files();
    datafile::UndoChange change;
    bool is_undone = true;
    EXPECT_EQ(datafile::undo_last_change(undo_files, change, is_undone), datafile::UndoCheck::unfit);
    EXPECT_FALSE(is_undone);
    EXPECT_TRUE(cmdline::is_error);
    EXPECT_EQ(now(), before);
    EXPECT_EQ(dir.read_file(".F.DAT.kova-undo"), journal);
  }
}

}  // namespace
