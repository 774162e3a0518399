// tests/e2e/fault_sweep_test.cpp: every writer of the real kova, with each step of
// its work (every system call that changes a file: create, write, flush, cut,
// reserve, copy, link, rename, remove) failed in turn with EIO and with ENOSPC, and
// killed just before it (support/syscall_faults.h), the steps of the undo journal
// among them. After the run and the next kova's USE of the file, the files are the
// old set, and the run said "Cannot ..." (or "No room to keep the undo copy ...")
// and ended with exit code 3, or they are the whole new set; and nothing is left
// beside them but the undo journal. A new set of a change of the file in use is
// then taken back by UNDO to the old set byte for byte; an UNDO swept the same way
// leaves the changed set or the restored one. Small files: a run takes
// milliseconds, a writer a few hundred runs. Then intent records that cannot be
// trusted, which the next USE leaves alone.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datafile/descriptor.h"
#include "support/hidden_files.h"
#include "support/run_program.h"
#include "support/syscall_faults.h"
#include "support/temp_dir.h"

namespace {

using Files = std::map<std::string, std::string>;
const char* const missing = "(missing)";

std::string record(int32_t n, uint16_t k, std::string_view text) {
  uint8_t bytes[16];
  datafile::put_i32(bytes, n);
  datafile::put_u16(bytes + 4, k);
  datafile::encode_text('S', 10, text, bytes + 6);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string records(int first, int count) {
  std::string bytes;
  for (int n = first; n < first + count; ++n) bytes += record(n, static_cast<uint16_t>(n * 7 % 5), "r" + std::to_string(n));
  return bytes;
}

std::string marks(std::initializer_list<int32_t> recnos) {
  std::string bytes;
  for (int32_t recno : recnos) {
    uint8_t entry[4];
    datafile::put_i32(entry, recno);
    bytes.append(reinterpret_cast<const char*>(entry), 4);
  }
  return bytes;
}

const datafile::FieldSpec fields[] = {{"N", 'L', 4}, {"K", 'W', 2}, {"S", 'S', 10}};
const datafile::FieldSpec other_fields[] = {{"X", 'W', 2}};

// Every file a writer may start from; each writer names the ones it needs.
const Files fixture = {
    {"F.DAT", records(1, 6)},
    {"F.str", datafile::structure_file_bytes(fields)},
    {"F.mrk", marks({2, 5})},
    {"OUT.DAT", std::string(10, 'o')},
    {"OUT.str", datafile::structure_file_bytes(other_fields)},
    {"OUT.mrk", marks({2})},
    {"SRC.DAT", records(7, 4)},
    // Past the length from which a copy reserves its room and starts the disk
    // writing each piece (platform::writeback_bytes), by one record.
    {"LONG.DAT", records(1, (4 << 20) / 16 + 1)},
    {"LONG.str", datafile::structure_file_bytes(fields)},
    {"SRC.str", datafile::structure_file_bytes(fields)},
    {"SRC.CSV", "N,K,S\r\n7,3,seven\r\n8,1,eight\r\n"},
    {"EXP.CSV", "an old export\r\n"},
    {"A.TXT", "the bytes of A"},
    {"B.TXT", "the old bytes of B"},
};

// One command that writes: the files it starts from, its input, the files whose
// old or new bytes must be found afterwards, and the next kova's input.
struct Writer {
  const char* name;
  std::vector<std::string> files;
  std::string input;
  std::vector<std::string> watched;
  std::string next;  // the USE that finds the files whole; empty: none
  // One rename or one write in place: the files are compared straight after the
  // run, and next does the command again (and must clean up after the killed one).
  bool is_one_step = false;
  // Made by the change but not needed by it: missing when the run said it could
  // not make them ("Cannot create file NAME....").
  std::vector<std::string> backups = {};
  // A change of the file in use: its new set is taken back by UNDO. may_lose_undo:
  // its journal is written after the files are in place (whole files replaced,
  // APPEND FROM), so a failure or kill between the two leaves no undo (told).
  bool undoes = false;
  bool may_lose_undo = false;
  std::string prepare = "";  // run to its end first each time, without faults (the change an UNDO takes back)
};

const std::vector<std::string> data_file = {"F.DAT", "F.str"};
std::vector<std::string> with(std::vector<std::string> names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// The steps that may fail without the change failing: a hint to the disk, and the
// removal of a hidden name once the change is made (the next USE removes it).
bool may_fail_unreported(const support::Step& step) {
  std::string name = std::filesystem::path(step.path).filename().string();
  return step.kind == "sync_file_range" || (step.kind == "unlink" && name[0] == '.');
}

class FaultSweep : public ::testing::Test {
 protected:
  support::RunResult kova(const std::string& input, std::vector<std::string> environment = {}) {
    support::RunOptions options;
    options.directory = dir.path();
    options.stdin_bytes = input;
    options.environment = std::move(environment);
    options.environment.push_back("KOVA_THREADS=1");  // one order of steps
    return support::run_program(std::string(KOVA_BUILD_DIR) + "/kova", options);
  }
  void write_files(const Writer& writer) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(entry.path());
    for (const std::string& name : writer.files) ASSERT_TRUE(dir.write_file(name, fixture.at(name))) << name;
  }
  Files watched(const Writer& writer) {
    Files bytes;
    for (const std::string& name : with(writer.watched, writer.backups))
      bytes[name] = std::filesystem::exists(dir.file(name)) ? dir.read_file(name) : missing;
    return bytes;
  }
  Files every_file() {
    Files bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      bytes[entry.path().filename().string()] = dir.read_file(entry.path().filename().string());
    return bytes;
  }
  // A temporary file or intent record left; the undo journal stays on purpose.
  std::vector<std::string> hidden_entries() { return support::stray_hidden_entries(dir.path()); }
  void start_files(const Writer& writer) {
    write_files(writer);
    if (!writer.prepare.empty()) {
      ASSERT_EQ(kova(writer.prepare).exit_code, 0) << writer.name;
    }
  }
  // After a run that left the new set of a change of the file in use: UNDO gives
  // the old set back, where the journal was kept.
  std::string check_undo(const Writer& writer, const Files& old_set, const Files& new_set, const Files& now) {
    if (!writer.undoes || now != new_set) return "";
    if (support::undo_entries(dir.path()).empty()) return writer.may_lose_undo ? "" : "the change kept no undo journal";
    support::RunResult undone = kova(writer.next + "UNDO\n");
    if (undone.stdout_bytes.find(" was undone....") == std::string::npos) return "UNDO: " + undone.stdout_bytes;
    return watched(writer) == old_set ? "" : "UNDO did not give the old set back";
  }
  // What is wrong with the files after one run with a fault at step; "" when nothing.
  std::string judge(const Writer& writer, support::Fault fault, const support::Step& step,
                    const support::RunResult& run, const Files& old_set, const Files& new_set, Files now) {
    bool is_reported = run.exit_code == 3 && (run.stdout_bytes.find(" Cannot ") != std::string::npos ||
                                              run.stdout_bytes.find(" No room to keep the undo copy") != std::string::npos);
    for (const std::string& backup : writer.backups)
      if (now.at(backup) == missing && is_reported &&
          run.stdout_bytes.find("Cannot create file " + dir.file(backup)) != std::string::npos)
        now[backup] = new_set.at(backup);
    if (fault == support::Fault::kill) {
      if (run.signal != SIGKILL) return "not killed: " + run.describe();
      return now == old_set || now == new_set ? "" : "a mixed set";
    }
    if (now == old_set) return is_reported ? "" : "the old set, and the run did not say so: " + run.describe();
    if (now != new_set) return "a mixed set";
    if (run.exit_code != 0 && !is_reported) return "the new set, with another failure: " + run.describe();
    if (run.exit_code == 0 && !may_fail_unreported(step)) return "the new set, the failure not reported";
    return "";
  }
  // The writer run once to count its steps, then with a fault at each of them.
  void sweep(const Writer& writer) {
    start_files(writer);
    Files old_set = watched(writer);
    support::TempDir logs;
    std::string log = logs.file("steps");
    support::RunResult whole = kova(writer.input, support::fault_environment(dir.path(), support::Fault::none, 0, log));
    ASSERT_EQ(whole.exit_code, 0) << writer.name << ": " << whole.describe() << whole.stdout_bytes;
    Files new_set = watched(writer);
    ASSERT_NE(old_set, new_set) << writer.name;
    std::vector<support::Step> steps = support::read_steps(log);
    ASSERT_FALSE(steps.empty()) << writer.name;
    std::map<std::string, int> outcomes;
    for (size_t at = 1; at <= steps.size(); ++at) {
      const support::Step& step = steps[at - 1];
      for (support::Fault fault : {support::Fault::eio, support::Fault::enospc, support::Fault::kill}) {
        SCOPED_TRACE(std::string(writer.name) + ", step " + std::to_string(at) + " (" + step.kind + " " +
                     step.path + "): " + support::fault_name(fault));
        start_files(writer);
        support::RunResult run = kova(writer.input, support::fault_environment(dir.path(), fault, static_cast<int>(at)));
        Files now = watched(writer);
        if (!writer.next.empty()) {
          support::RunResult next = kova(writer.next);
          EXPECT_EQ(next.exit_code, 0) << next.describe() << next.stdout_bytes;
          EXPECT_EQ(next.stdout_bytes.find("does not fit"), std::string::npos) << next.stdout_bytes;
          if (!writer.is_one_step) now = watched(writer);
        }
        std::string fault_found = judge(writer, fault, step, run, old_set, new_set, now);
        EXPECT_EQ(fault_found, "") << run.stdout_bytes;
        EXPECT_EQ(hidden_entries(), std::vector<std::string>{}) << "left over";
        EXPECT_EQ(check_undo(writer, old_set, new_set, now), "");
        ++outcomes[fault_found.empty() ? (now == old_set ? "old" : "new") : "faulty"];
      }
    }
    std::string summary;
    for (const auto& [what, count] : outcomes) summary += " " + what + ": " + std::to_string(count);
    std::printf("%s: %zu steps x EIO, ENOSPC, kill:%s\n", writer.name, steps.size(), summary.c_str());
  }
  support::TempDir dir;
};

// {===== the writers

TEST_F(FaultSweep, Pack) {
  sweep({"PACK", with(data_file, {"F.mrk"}), "USE F\nPACK\n", {"F.DAT", "F.mrk"}, "USE F\n", false, {}, true, true});
}

TEST_F(FaultSweep, SortCopyAndTotalOntoAnExistingNameWithAMarkList) {
  const std::vector<std::string> out = {"OUT.DAT", "OUT.str", "OUT.mrk"};
  for (const char* command : {"SORT TO OUT ON K", "COPY TO OUT", "COPY TO OUT FIELD S,N FOR (K>0)", "TOTAL TO OUT ON K"})
    sweep({command, with(data_file, out), std::string("USE F\n") + command + "\nY\nY\n", out, "USE OUT\n"});
}

// The next kova's "USE NEW" finds no data file after a change that left the old
// set: the Esc line then answers N to its create question, and is an empty
// command line when the file is there.
const std::string use_new = "USE NEW\n\x1b\n";

TEST_F(FaultSweep, SortAndCopyOntoANewName) {
  for (const char* command : {"SORT TO NEW ON S", "COPY TO NEW"})
    sweep({command, data_file, std::string("USE F\n") + command + "\n", {"NEW.DAT", "NEW.str"}, use_new});
  sweep({"COPY TO NEW of a long file", {"LONG.DAT", "LONG.str"}, "USE LONG\nCOPY TO NEW\n", {"NEW.DAT", "NEW.str"},
         use_new});
}

TEST_F(FaultSweep, ModifyStructureWithItsBackups) {
  sweep({"MODIFY STRUCTURE", with(data_file, {"F.mrk"}), "USE F\nMODI STRU\n\n\n\nL\n\n\n\n\n\n\n",
         {"F.DAT", "F.str", "F.mrk"}, "USE F\n", false, {"F.BAK", "F.sbk"}, true, true});
}

TEST_F(FaultSweep, AppendFrom) {
  sweep({"APPEND FROM", with(data_file, {"SRC.DAT", "SRC.str"}), "USE F\nAPPEND FROM SRC\n", {"F.DAT"}, "USE F\n",
         false, {}, true, true});
  sweep({"APPEND FROM a long file", with(data_file, {"LONG.DAT", "LONG.str"}), "USE F\nAPPEND FROM LONG\n", {"F.DAT"},
         "USE F\n", false, {}, true, true});
  sweep({"APPEND FROM CSV", with(data_file, {"SRC.CSV"}), "USE F\nAPPEND FROM SRC CSV\n", {"F.DAT"}, "USE F\n", false,
         {}, true, true});
}

TEST_F(FaultSweep, Exports) {
  sweep({"COPY TO CSV", with(data_file, {"EXP.CSV"}), "USE F\nCOPY TO EXP CSV\nY\n", {"EXP.CSV"},
         "USE F\nCOPY TO EXP CSV\nY\n", true});
  sweep({"COPY file", {"A.TXT", "B.TXT"}, "COPY A.TXT B.TXT\nY\n", {"B.TXT"}, "COPY A.TXT B.TXT\nY\n", true});
}

TEST_F(FaultSweep, MarkLists) {
  sweep({"DELETE making the mark list", data_file, "USE F\nDELETE FOR (K>1)\n", {"F.mrk"}, "USE F\n", false, {}, true,
         true});
  // Entries added in place: the journal holds the list's old size first.
  sweep({"DELETE onto the mark list", with(data_file, {"F.mrk"}), "USE F\nDELETE FOR (K>1)\n", {"F.mrk"}, "USE F\n",
         false, {}, true});
  sweep({"RECALL", with(data_file, {"F.mrk"}), "USE F\nRECALL ALL\n", {"F.mrk"}, "USE F\n", false, {}, true, true});
}

// The undo journal's steps come first (its head and frames, flushed, put in
// place), then the records and their flush, then the step's end: a kill on the
// way is rolled back at the next USE.
TEST_F(FaultSweep, RecordsWrittenInPlace) {
  sweep({"REPLACE", data_file, "USE F\nREPLACE FIELD K WITH 7\n", {"F.DAT"}, "USE F\n", false, {}, true});
  sweep({"APPEND", data_file, "USE F\nAPPEND\n9\n9\nnine\n", {"F.DAT"}, "USE F\n", false, {}, true});
  // Record 2 changed, then Esc and N on record 3 end the EDIT.
  sweep({"EDIT", data_file, "USE F\nEDIT 2\n\n\nchanged\n\x1b\nN\n", {"F.DAT"}, "USE F\n", false, {}, true});
  // Without the journal: one write in place, as before it.
  sweep({"REPLACE, no journal", data_file, "USE F\nSET UNDO OFF\nREPLACE FIELD K WITH 7\n", {"F.DAT"}, "USE F\n", true});
}

// UNDO swept: the changed set or the restored one (in place: the UNDO frame
// first, finished at the next USE once written; whole files: the kept files
// renamed back as one change).
TEST_F(FaultSweep, Undo) {
  sweep({"UNDO of REPLACE", data_file, "USE F\nUNDO\n", {"F.DAT"}, "USE F\n", false, {}, false, false,
         "USE F\nREPLACE FIELD K WITH 7\n"});
  sweep({"UNDO of EDIT", data_file, "USE F\nUNDO\n", {"F.DAT"}, "USE F\n", false, {}, false, false,
         "USE F\nEDIT 2\n\n\nchanged\n\x1b\nN\n"});
  sweep({"UNDO of DELETE", with(data_file, {"F.mrk"}), "USE F\nUNDO\n", {"F.mrk"}, "USE F\n", false, {}, false, false,
         "USE F\nDELETE FOR (K>1)\n"});
  sweep({"UNDO of PACK", with(data_file, {"F.mrk"}), "USE F\nUNDO\n", {"F.DAT", "F.mrk"}, "USE F\n", false, {}, false,
         false, "USE F\nPACK\n"});
  sweep({"UNDO of MODIFY", data_file, "USE F\nUNDO\n", {"F.DAT", "F.str"}, "USE F\n", false, {}, false, false,
         "USE F\nMODI STRU\n\n\n\nL\n\n\n\n\n\n\n"});
}

// A data file made new drops the old mark list in the same change.
TEST_F(FaultSweep, NewDataFilesOverAKeptMarkList) {
  const std::vector<std::string> out = {"OUT.DAT", "OUT.str", "OUT.mrk"};
  // As with USE NEW, the Esc line answers N when the old set has no OUT.DAT.
  sweep({"CREATE over a kept mark list", {"OUT.str", "OUT.mrk"}, "CREATE OUT\nY\nX\nW\n\n", out, "USE OUT\n\x1b\n"});
  sweep({"USE making the data file", {"OUT.str", "OUT.mrk"}, "USE OUT\nY\n", out, "USE OUT\n\x1b\n"});
}

TEST_F(FaultSweep, FileCommands) {
  sweep({"DELETE FILE", {"A.TXT"}, "DELETE FILE A.TXT\nY\n", {"A.TXT"}, "", true});
  sweep({"RENAME", {"A.TXT"}, "RENAME A.TXT C.TXT\n", {"A.TXT", "C.TXT"}, "", true});
}

// {===== an intent record that cannot be trusted

// A record damaged after it was put in place, or one whose old size is not a
// size of this file, is left alone with everything beside it, and told.
TEST_F(FaultSweep, ADamagedIntentRecordIsLeftAloneAndTold) {
  const Writer pack{"PACK", with(data_file, {"F.mrk"}), "USE F\nPACK\n", {}, ""};
  struct Case {
    const char* what;
    std::string record;  // empty: PACK's own, killed after its first rename and cut before its end
  } cases[] = {
      {"an APPEND FROM record without its end", "kova intent\nA F.DAT\nZ 0\n"},
      {"an old size short of a whole record", "kova intent\nA F.DAT\nZ 40\nend\n"},
      {"an old size past the end of the file", "kova intent\nA F.DAT\nZ 160\nend\n"},
      {"PACK's record cut before its end", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_files(pack);
    std::string record = c.record;
    if (record.empty()) {
      support::TempDir logs;
      ASSERT_EQ(kova(pack.input, support::fault_environment(dir.path(), support::Fault::none, 0, logs.file("steps")))
                    .exit_code,
                0);
      std::vector<support::Step> steps = support::read_steps(logs.file("steps"));
      auto renamed = std::find_if(steps.begin(), steps.end(), [](const support::Step& step) {
        return step.kind == "rename" && step.path.find("kova-intent") == std::string::npos;
      });
      ASSERT_NE(renamed, steps.end());
      write_files(pack);
      int after_rename = static_cast<int>(renamed - steps.begin()) + 2;
      kova(pack.input, support::fault_environment(dir.path(), support::Fault::kill, after_rename));
      record = dir.read_file(".F.DAT.kova-intent");
      ASSERT_NE(record.find("end\n"), std::string::npos) << record;
      record.resize(record.find("end\n"));
    }
    ASSERT_TRUE(dir.write_file(".F.DAT.kova-intent", record));
    Files before = every_file();
    support::RunResult use = kova("USE F\n");
    EXPECT_EQ(use.stdout_bytes, " The record " + dir.file(".F.DAT.kova-intent") + " does not fit " + dir.file("F.DAT") +
                                    ": nothing was changed....\n");
    EXPECT_EQ(every_file(), before);
  }
}

}  // namespace
