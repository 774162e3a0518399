// tests/e2e/crash_test.cpp: the real kova killed (kill -9, and SIGTERM, SIGHUP,
// SIGINT) at random moments of MODIFY, SORT and COPY TO onto an existing name,
// PACK, DELETE, REPLACE, APPEND FROM and UNDO on files of 100000 records (300000
// for the long copies). After every kill a fresh kova opens the file; then its
// data file, structure and mark list are byte for byte the old set or the new set
// (REPLACE too: a kill while it writes the undo journal or the records is rolled
// back from the journal), and no temporary file is left. After a change of the
// file in use found complete, UNDO gives the old set back byte for byte; after an
// UNDO that a kill cut short before it began, UNDO still does. Bounded: a few
// dozen kills per command, each within the time the whole command takes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/hidden_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kova_path = std::string(KOVA_BUILD_DIR) + "/kova";
constexpr int record_count = 100000;
constexpr int record_length = 16;  // N L 4, K W 2, S S 10
constexpr int kills_per_command = 30;

std::string descriptor(const std::string& name, char type, int size, int offset) {
  std::string bytes(22, '\0');
  bytes[0] = static_cast<char>(name.size());
  name.copy(&bytes[1], name.size());
  bytes[16] = 1;
  bytes[17] = type;
  bytes[18] = static_cast<char>(size);
  bytes[19] = static_cast<char>(offset);
  return bytes;
}

const std::string structure = descriptor("N", 'L', 4, 0) + descriptor("K", 'W', 2, 4) + descriptor("S", 'S', 10, 6);

void put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string records() {
  std::string data;
  data.reserve(static_cast<size_t>(record_count) * record_length);
  for (int n = 1; n <= record_count; ++n) {
    put(data, n, 4);
    put(data, (n * 7919) % 1000, 2);
    std::string text = "r" + std::to_string(n);
    data += static_cast<char>(text.size());
    data += text + std::string(9 - text.size(), ' ');
  }
  return data;
}

std::string marks() {
  std::string bytes;
  for (int n = 3; n <= record_count; n += 3) put(bytes, n, 4);
  return bytes;
}

// One command under test: the files it starts from, its input, the files whose
// old or new bytes must be found after a kill, and the file USE opens afterwards.
struct Scenario {
  const char* name;
  std::map<std::string, std::string> files;
  std::string input;
  std::vector<std::string> watched;
  std::string used;
  // What UNDO does after a kill: undoes_new, a change of the file in use: the new
  // set found, UNDO gives the old set back; undoes_old, UNDO itself killed: the
  // old set (the change) found, UNDO still takes it back to the new set.
  enum class Undo { none, undoes_new, undoes_old } undo = Undo::none;
  std::string prepare = "";  // run to its end before the input each time (the change an UNDO takes back)
  // A change whose journal is written once its files are in place (those that
  // replace whole files, APPEND FROM): a kill between the two leaves the change
  // without an undo. A change in place always has its journal first.
  bool may_lose_undo = false;
};

const char* const missing = "\x01(missing)";

class Crash : public ::testing::Test {
 protected:
  void write_files(const Scenario& scenario) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : scenario.files) ASSERT_TRUE(dir.write_file(name, bytes));
  }
  std::map<std::string, std::string> watched(const Scenario& scenario) {
    std::map<std::string, std::string> bytes;
    for (const std::string& name : scenario.watched)
      bytes[name] = std::filesystem::exists(dir.file(name)) ? dir.read_file(name) : missing;
    return bytes;
  }
  support::RunResult kova(const std::string& input, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                          int signal_number = SIGKILL) {
    support::RunOptions options;
    options.directory = dir.path();
    options.stdin_bytes = input;
    options.timeout = timeout;
    options.timeout_signal = signal_number;
    return support::run_program(kova_path, options);
  }
  // A temporary file or intent record left; the undo journal stays on purpose.
  std::vector<std::string> hidden_entries() { return support::stray_hidden_entries(dir.path()); }
  void start_files(const Scenario& scenario) {
    write_files(scenario);
    if (!scenario.prepare.empty()) {
      ASSERT_EQ(kova(scenario.prepare).exit_code, 0) << scenario.name;
    }
  }
  // UNDO in a fresh kova after a kill: the files it must give.
  // Returns what it found: "" when UNDO is not for this outcome.
  std::string check_undo(const Scenario& scenario, const std::string& outcome,
                         const std::map<std::string, std::string>& old_set,
                         const std::map<std::string, std::string>& new_set) {
    bool undoes = (scenario.undo == Scenario::Undo::undoes_new && outcome == "new") ||
                  (scenario.undo == Scenario::Undo::undoes_old && outcome == "old");
    if (!undoes) return "";
    if (support::undo_entries(dir.path()).empty()) {
      EXPECT_TRUE(scenario.may_lose_undo) << "the change has no undo journal";
      return ", no undo";
    }
    support::RunResult undone = kova("USE " + scenario.used + "\nUNDO\n");
    EXPECT_NE(undone.stdout_bytes.find(" was undone...."), std::string::npos) << undone.stdout_bytes;
    EXPECT_TRUE(watched(scenario) == (outcome == "new" ? old_set : new_set)) << "UNDO did not give the set back";
    EXPECT_EQ(support::undo_entries(dir.path()), std::vector<std::string>{}) << "after UNDO";
    return ", undone";
  }
  // Runs the scenario to its end once (the new set) and then kills it again and
  // again; check(old set, new set, bytes after the kill) decides each outcome.
  using Check = std::function<std::string(const std::map<std::string, std::string>&,
                                          const std::map<std::string, std::string>&,
                                          const std::map<std::string, std::string>&)>;
  void kill_again_and_again(const Scenario& scenario, Check check, int signal_number = SIGKILL) {
    start_files(scenario);
    std::map<std::string, std::string> old_set = watched(scenario);
    auto start = std::chrono::steady_clock::now();
    support::RunResult whole = kova(scenario.input);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(whole.exit_code, 0) << whole.describe();
    std::map<std::string, std::string> new_set = watched(scenario);
    ASSERT_NE(old_set, new_set) << scenario.name;
    std::mt19937 random(12345);
    // From a quarter in (kova has started by then) to just past the end.
    std::uniform_int_distribution<int> moment(static_cast<int>(took.count()) / 4 + 1, static_cast<int>(took.count()) + 2);
    std::map<std::string, int> outcomes;
    for (int kill = 0; kill < kills_per_command; ++kill) {
      start_files(scenario);
      int at = moment(random);
      kova(scenario.input, std::chrono::milliseconds(at), signal_number);
      // A fresh kova opens the file and finds it whole.
      support::RunResult after = kova("USE " + scenario.used + "\nCOUNT\n");
      std::string outcome = check(old_set, new_set, watched(scenario));
      SCOPED_TRACE(std::string(scenario.name) + ", killed after " + std::to_string(at) + " ms");
      EXPECT_EQ(outcome.substr(0, 6), outcome == "old" || outcome == "new" ? outcome : "old or new") << outcome;
      ASSERT_FALSE(after.stdout_bytes.empty()) << after.describe();
      // Data and structure match: the count in the structure found is the data's.
      std::string found = dir.read_file(scenario.used + ".str");
      size_t length = 0;
      for (size_t at = 18; at < found.size(); at += 22) length += static_cast<uint8_t>(found[at]);
      ASSERT_GT(length, 0u);
      size_t size = dir.read_file(scenario.used + ".DAT").size();
      EXPECT_EQ(size % length, 0u);
      EXPECT_NE(after.stdout_bytes.find(std::to_string(size / length) + " records."), std::string::npos)
          << after.stdout_bytes;
      EXPECT_EQ(hidden_entries(), std::vector<std::string>{}) << "temporary files left";
      std::string undo = check_undo(scenario, outcome, old_set, new_set);
      ++outcomes[outcome + (after.stdout_bytes.find("interrupted") != std::string::npos ? " (recovered)" : "") + undo];
    }
    std::string summary;
    for (const auto& [what, count] : outcomes) summary += " " + what + ": " + std::to_string(count);
    std::printf("%s, %d ms whole, %d kills:%s\n", scenario.name, static_cast<int>(took.count()), kills_per_command,
                summary.c_str());
  }
  support::TempDir dir;
};

std::string whole_set(const std::map<std::string, std::string>& old_set, const std::map<std::string, std::string>& new_set,
                      const std::map<std::string, std::string>& now) {
  if (now == old_set) return "old";
  if (now == new_set) return "new";
  std::string which;
  for (const auto& [name, bytes] : now)
    which += " " + name + (bytes == old_set.at(name) ? " old" : bytes == new_set.at(name) ? " new" : " neither");
  return "mixed:" + which;
}

const std::string data = records();

TEST_F(Crash, ModifyLeavesTheOldOrTheNewStructureWithItsRecords) {
  // K W -> L: every record is rewritten, 16 bytes to 18.
  Scenario modify{"MODIFY STRUCTURE", {{"F.DAT", data}, {"F.str", structure}}, "USE F\nMODI STRU\n\n\n\nL\n\n\n\n\n", {"F.DAT", "F.str"}, "F",
                  Scenario::Undo::undoes_new, "", true};
  kill_again_and_again(modify, whole_set);
}

TEST_F(Crash, SortOntoAnExistingNameLeavesTheOldOrTheNewDestination) {
  std::string other = descriptor("X", 'W', 2, 0);
  Scenario sort{"SORT TO an existing name",
                {{"F.DAT", data}, {"F.str", structure}, {"G.DAT", std::string(20, 'g')}, {"G.str", other}, {"G.mrk", marks().substr(0, 8)}},
                "USE F\nSORT TO G ON K\nY\nY\n",
                {"G.DAT", "G.str", "G.mrk"},
                "G"};
  kill_again_and_again(sort, [](auto& old_set, auto& new_set, auto& now) {
    // The destination's records are counted in its own structure: size checked apart.
    return whole_set(old_set, new_set, now);
  });
}

// Records copied as bytes, from a file long enough to go in several pieces.
TEST_F(Crash, CopyToAnExistingNameLeavesTheOldOrTheNewDestination) {
  std::string other = descriptor("X", 'W', 2, 0);
  Scenario copy{"COPY TO an existing name",
                {{"F.DAT", data + data + data}, {"F.str", structure}, {"G.DAT", std::string(20, 'g')}, {"G.str", other},
                 {"G.mrk", marks().substr(0, 8)}},
                "USE F\nCOPY TO G\nY\nY\n",
                {"G.DAT", "G.str", "G.mrk"},
                "G"};
  kill_again_and_again(copy, whole_set);
}

TEST_F(Crash, PackLeavesTheOldRecordsWithTheirMarksOrTheNewWithNone) {
  Scenario pack{"PACK", {{"F.DAT", data}, {"F.str", structure}, {"F.mrk", marks()}}, "USE F\nPACK\n", {"F.DAT", "F.mrk"}, "F",
                Scenario::Undo::undoes_new, "", true};
  kill_again_and_again(pack, whole_set);
}

// DELETE of more records than it holds in memory writes the list through a
// rewrite: the list as it was, or with every new entry; made whole or not at all.
TEST_F(Crash, DeleteLeavesTheOldMarksOrAllTheNewOnes) {
  Scenario more{"DELETE onto a mark list", {{"F.DAT", data}, {"F.str", structure}, {"F.mrk", marks()}},
                "USE F\nDELETE FOR (K<500)\n", {"F.mrk"}, "F", Scenario::Undo::undoes_new, "", true};
  kill_again_and_again(more, whole_set);
  Scenario made{"DELETE making the mark list", {{"F.DAT", data}, {"F.str", structure}}, "USE F\nDELETE ALL\n",
                {"F.mrk"}, "F", Scenario::Undo::undoes_new, "", true};
  kill_again_and_again(made, whole_set);
}

TEST_F(Crash, AppendFromLeavesTheOldRecordsOrAllTheNewOnes) {
  Scenario append{"APPEND FROM",
                  {{"F.DAT", data}, {"F.str", structure}, {"SRC.DAT", data}, {"SRC.str", structure}},
                  "USE F\nAPPEND FROM SRC\n",
                  {"F.DAT"},
                  "F",
                  Scenario::Undo::undoes_new,
                  "",
                  true};
  kill_again_and_again(append, whole_set);
  // A source long enough to go in several pieces.
  append.files["SRC.DAT"] = data + data + data;
  kill_again_and_again(append, whole_set);
}

// A kill while REPLACE writes its journal or its records is rolled back at the
// next USE: the old records or all the new ones, never some of each.
TEST_F(Crash, ReplaceLeavesTheOldRecordsOrAllTheNewOnes) {
  Scenario replace{"REPLACE", {{"F.DAT", data}, {"F.str", structure}}, "USE F\nREPLACE FIELD K WITH 7\n", {"F.DAT"}, "F",
                   Scenario::Undo::undoes_new};
  kill_again_and_again(replace, whole_set);
  // About every other record: the journal holds short runs.
  replace.name = "REPLACE FOR";
  replace.input = "USE F\nREPLACE FIELD S WITH S+'x' FOR (K<500)\n";
  kill_again_and_again(replace, whole_set);
}

// UNDO killed: the changed file or the restored one. Of a change in place (its
// old records written back from the journal, finished at the next USE once
// begun) and of a change that replaced whole files (the kept files renamed back
// as one change).
TEST_F(Crash, UndoLeavesTheChangedOrTheRestoredFile) {
  Scenario replace{"UNDO of REPLACE", {{"F.DAT", data}, {"F.str", structure}}, "USE F\nUNDO\n", {"F.DAT"}, "F",
                   Scenario::Undo::undoes_old, "USE F\nREPLACE FIELD K WITH 7\n"};
  kill_again_and_again(replace, whole_set);
  Scenario pack{"UNDO of PACK", {{"F.DAT", data}, {"F.str", structure}, {"F.mrk", marks()}}, "USE F\nUNDO\n",
                {"F.DAT", "F.mrk"}, "F", Scenario::Undo::undoes_old, "USE F\nPACK\n"};
  kill_again_and_again(pack, whole_set);
}

// SIGTERM, SIGHUP and SIGINT end kova with its temporary files removed, and a
// commit under way runs to its end first.
TEST_F(Crash, SignalsLeaveNoTemporaryFile) {
  std::string other = descriptor("X", 'W', 2, 0);
  Scenario sort{"SORT TO an existing name, signalled",
                {{"F.DAT", data}, {"F.str", structure}, {"G.DAT", std::string(20, 'g')}, {"G.str", other}},
                "USE F\nSORT TO G ON K\nY\nY\n",
                {"G.DAT", "G.str"},
                "F"};
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    write_files(sort);
    std::map<std::string, std::string> old_set = watched(sort);
    ASSERT_EQ(kova(sort.input).exit_code, 0);
    std::map<std::string, std::string> new_set = watched(sort);
    for (int at = 1; at <= 40; at += 3) {
      write_files(sort);
      kova(sort.input, std::chrono::milliseconds(at), signal_number);
      EXPECT_EQ(hidden_entries(), std::vector<std::string>{}) << "signal " << signal_number << " after " << at << " ms";
      std::string outcome = whole_set(old_set, new_set, watched(sort));
      EXPECT_TRUE(outcome == "old" || outcome == "new") << outcome;
    }
  }
}

}  // namespace
