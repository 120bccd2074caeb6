// Imports killed at random instants, with SIGKILL or with SIGTERM, each in a child process that
// imports many lines in small pieces. After every kill the next run of the same import must leave
// every line in the Linear file exactly once and no cut line; SIGTERM itself must never cut one.
// BARVIK_IMPORT_KILL_TRIALS sets the number of kills (default 40); the seed is fixed.
#include "download/ImportJournal.h"
#include "download/ScannerTime.h"
#include "download/RawFileImport.h"
#include "platform/DateTime.h"
#include "platform/FileHelpers.h"
#include "platform/TerminationRequest.h"
#include "support/ProgramDirectory.h"
#include "support/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;

constexpr int kFiles = 4;
constexpr int kGroupsPerFile = 6000;
constexpr int kGroups = kFiles * kGroupsPerFile;
constexpr std::uint32_t kSeed = 30;

int Trials()
{
    const char* value = std::getenv("BARVIK_IMPORT_KILL_TRIALS");
    return value != nullptr ? std::max(1, std::atoi(value)) : 40;
}

// What the Linear file holds, looked at line by line.
struct LinearCount {
    std::map<int, int> groups; // how often each group's line stands
    int torn = 0;              // lines that are not whole Linear lines
    bool tornTail = false;     // the file ends inside a line
};

class ImportKillTrialTest : public ::testing::Test {
protected:
    // Each group is one Linear line: a "3" scan and a "2" scan 20 seconds later, both carrying the
    // group's number; the groups two minutes apart. A re-run that began inside a group would give a
    // line whose two numbers differ.
    ImportKillTrialTest()
    {
        std::filesystem::create_directories(program_.Path("import"));
        TDateTime time = EncodeDateTime({2024, 3, 7, 6, 0, 0, 0});
        for (int file = 0; file < kFiles; ++file) {
            std::string content;
            for (int i = 0; i < kGroupsPerFile; ++i) {
                const std::string number = std::to_string(100000 + file * kGroupsPerFile + i);
                content += "42 - " + FormatLogTime(DecodeDateTime(time)) + " - 3" + number + "\r\n";
                content += "42 - " + FormatLogTime(DecodeDateTime(time + 20000)) + " - 2" + number + "\r\n";
                time += 120000;
            }
            test::WriteBytes(program_.Path("import/part" + std::to_string(file) + ".txt"), content);
        }
    }

    // The import in a child process, in pieces of 64 KiB; status 0 when it finished, 1 on an error.
    pid_t StartImport() const
    {
        const pid_t child = fork();
        if (child == 0) {
            const DeferredTermination deferral;
            RunSettings settings;
            settings.linearFileName = program_.Path("Linear.txt");
            tTranslate german(false);
            try {
                ImportFromDirectory(settings, DownloadTexts::Translated(german), program_.Path("import"),
                                    [](const std::string&) {}, {.read = 16 << 10, .commit = 64 << 10});
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        return child;
    }
    static int Wait(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    LinearCount Count() const
    {
        LinearCount count;
        const std::string path = program_.Path("Linear.txt");
        const std::string content = FileExists(path) ? test::ReadBytes(path) : "";
        count.tornTail = !content.empty() && !content.ends_with("\r\n");
        static const std::regex line(R"(AB-\d\d/\d\d/2024-\d\d:\d\d-1000042-3(\d{6})000000000-2(\d{6})-00-00)");
        std::size_t start = 0;
        for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::smatch match;
            const std::string text = content.substr(start, end - start);
            if (std::regex_match(text, match, line) && match[1] == match[2])
                ++count.groups[std::stoi(match[1])];
            else
                ++count.torn;
        }
        return count;
    }

    test::ProgramDirectory program_;
};

TEST_F(ImportKillTrialTest, ARerunLeavesEveryLineOnce)
{
    // Whole imports first, to know how long an import takes (the disk's pace varies: the longest).
    const std::string journal = ImportJournalPath(StablePath(program_.Path("Linear.txt")));
    microseconds importTime{0};
    for (int run = 0; run < 3; ++run) {
        std::filesystem::remove(program_.Path("Linear.txt"));
        const auto start = steady_clock::now();
        ASSERT_EQ(Wait(StartImport()), 0);
        importTime = std::max(importTime, duration_cast<microseconds>(steady_clock::now() - start));
        ASSERT_EQ(Count().groups.size(), static_cast<std::size_t>(kGroups));
        ASSERT_FALSE(FileExists(journal));
    }

    int kills[2] = {0, 0}; // SIGKILL, SIGTERM
    int tornTails = 0;     // left by a kill, before the re-run
    int piecesTakenOff = 0; // the file longer than the journal's last piece: the next opening cuts it
    int stoppedBySigterm = 0;
    int finishedBeforeKill = 0;
    long lines = 0;
    int lost = 0;
    int doubled = 0;
    int torn = 0;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<long> instant(0, importTime.count());
    const int trials = Trials();
    for (int trial = 0; trial < trials; ++trial) {
        const bool term = trial % 2 == 1;
        SCOPED_TRACE("trial " + std::to_string(trial) + (term ? " SIGTERM" : " SIGKILL"));
        std::filesystem::remove(program_.Path("Linear.txt"));
        std::filesystem::remove(journal);
        const pid_t child = StartImport();
        std::this_thread::sleep_for(microseconds(instant(random)));
        kill(child, term ? SIGTERM : SIGKILL);
        const int status = Wait(child);
        ++kills[term ? 1 : 0];
        const LinearCount afterKill = Count();
        tornTails += afterKill.tornTail ? 1 : 0;
        const std::optional<ImportJournal> stoppedAt = ReadImportJournal(StablePath(program_.Path("Linear.txt")));
        if (stoppedAt && stoppedAt->durableSize &&
            std::filesystem::file_size(program_.Path("Linear.txt")) > *stoppedAt->durableSize)
            ++piecesTakenOff;
        EXPECT_TRUE(!afterKill.tornTail || piecesTakenOff > 0) << "a cut line the journal does not account for";
        if (term) {
            // Ended at a piece boundary (1), finished before (0), or hit before the handler was set.
            EXPECT_TRUE(status == 1 || status == 0 || status == -SIGTERM) << status;
            stoppedBySigterm += status == 1 ? 1 : 0;
            if (status != -SIGTERM) {
                EXPECT_FALSE(afterKill.tornTail);
                EXPECT_EQ(afterKill.torn, 0);
            }
        }

        // Without a journal the import either wrote nothing yet or had finished: then the clerk sees
        // its messages and does not run it again (that would add every line once more).
        const bool finished = !FileExists(journal) && !afterKill.groups.empty();
        finishedBeforeKill += finished ? 1 : 0;
        if (!finished) {
            ASSERT_EQ(Wait(StartImport()), 0);
        }
        const LinearCount afterRerun = Count();
        lines += static_cast<long>(afterRerun.groups.size());
        torn += afterRerun.torn + (afterRerun.tornTail ? 1 : 0);
        for (int group = 100000; group < 100000 + kGroups; ++group) {
            const auto found = afterRerun.groups.find(group);
            const int times = found == afterRerun.groups.end() ? 0 : found->second;
            lost += times == 0 ? 1 : 0;
            doubled += times > 1 ? 1 : 0;
        }
        EXPECT_FALSE(FileExists(journal));
        if (lost + doubled + torn > 0)
            break;
    }
    std::printf("Import kills: %d SIGKILL, %d SIGTERM (%d of them ended at a piece boundary with status 1); "
                "%d finished before the kill; %d ended inside a line, %d pieces beyond the journal taken off; after the re-runs %ld lines, %d lost, %d doubled, %d torn "
                "(import of %d lines %lld us)\n",
                kills[0], kills[1], stoppedBySigterm, finishedBeforeKill, tornTails, piecesTakenOff, lines, lost, doubled, torn, kGroups,
                static_cast<long long>(importTime.count()));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace barvik
