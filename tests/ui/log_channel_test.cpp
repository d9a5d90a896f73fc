// The log channel: what each message queues, status field 0, and the newest-first log text.

#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "core/time_prefix.h"
#include "ui/log_channel.h"
#include "ui/wx_text.h"
#include "ui_test_support.h"

namespace mosavo {
namespace {

// Pops until the queue returns no item, so the queue is empty afterwards and the items keep the
// order in which they were popped.
std::vector<std::string> TakeQueued() {
    std::vector<std::string> items;
    while (std::optional<std::string> item = msgQueue().pop()) items.push_back(*item);
    return items;
}

bool IsTimePrefix(const std::string& text) {
    // The prefix is exactly 12 characters, for example "09:05:03am: ": an hour from 01 to 12,
    // lower-case am or pm, then a colon and a space. That length is why callers cut at 12.
    static const std::regex prefix("(0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9](am|pm): ");
    return std::regex_match(text, prefix);
}

// The log's lines with the time prefixes taken off (empty lines stay empty).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A text ending in '\n' stops here without an empty last entry. For example, "<prefix>B
    // \n\n<prefix>A \n" gives "B ", "", "A ".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // Empty lines are spacers and carry no prefix, so only non-empty lines are checked and
        // trimmed.
        if (!line.empty()) {
            EXPECT_TRUE(IsTimePrefix(line.substr(0, 12))) << line;
            line = line.substr(12);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Each test gets a visible frame with a two-field status bar and a multiline text control as its
// log. Draining the queue and clearing output() on both ends keeps one test's lines out of the
// next.
class LogChannelTest : public ::testing::Test {
protected:
    LogChannelTest() : frame(new wxFrame(nullptr, wxID_ANY, "log")) {
        // Two fields, so the tests can show that only field 0 is written.
        frame->CreateStatusBar(2);
        log = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxHSCROLL);
        frame->Show();
        TakeQueued();
        output().clear();
    }
    ~LogChannelTest() override {
        frame->Destroy();
        // Destroy only schedules the frame's deletion; pumping events until no top-level window
        // remains makes it happen before the queue is drained.
        testing::PumpUntil([] { return wxTopLevelWindows.empty(); }, 2000);
        TakeQueued();
        output().clear();
    }

    std::string Shown() const { return from_wx(log->GetValue()); }

    wxFrame* frame;
    wxTextCtrl* log;
};

TEST(TimePrefix, TwelveHourClockWithLowerCaseMarker) {
    struct Case {
        int hour, minute, second;
        const char* prefix;
    };
    // Hour 0 becomes 12am, hour 12 becomes 12pm, and hour 14 becomes 02pm. Only the hour, minute
    // and second are set; every other tm field stays zero.
    for (const Case& c : {Case{0, 15, 0, "12:15:00am: "}, Case{12, 15, 0, "12:15:00pm: "},
                          Case{9, 5, 3, "09:05:03am: "}, Case{14, 5, 9, "02:05:09pm: "},
                          Case{23, 59, 59, "11:59:59pm: "}, Case{11, 0, 0, "11:00:00am: "}}) {
        std::tm local{};
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(time_prefix(local), c.prefix);
    }
}

TEST_F(LogChannelTest, WhatEachMessageQueues) {
    struct Case {
        std::string message;
        std::vector<std::string> queued;  // "{prefix}" stands for a time prefix
        std::string status;               // field 0 afterwards
    };
    // Only the exact words "SPACER" and "CLEAR" are special. They queue a bare newline or the
    // "@CLEAR@" marker and leave the status alone, and an empty message queues nothing. Any other
    // text, including the marker itself, gets a prefix and " \n" and goes into field 0.
    const Case cases[] = {
        {"SPACER", {"\n"}, "before"},
        {"CLEAR", {"@CLEAR@"}, "before"},
        {"", {}, "before"},
        {"@CLEAR@", {"{prefix}@CLEAR@ \n"}, "@CLEAR@"},
        {"spacer", {"{prefix}spacer \n"}, "spacer"},
        {"Clear", {"{prefix}Clear \n"}, "Clear"},
        {"CLEAR ", {"{prefix}CLEAR  \n"}, "CLEAR "},
        {" SPACER", {"{prefix} SPACER \n"}, " SPACER"},
        {"Processing IMG_0001.JPG (1 of 300)",
         {"{prefix}Processing IMG_0001.JPG (1 of 300) \n"},
         "Processing IMG_0001.JPG (1 of 300)"},
        {"caf\xc3\xa9", {"{prefix}caf\xc3\xa9 \n"}, "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.message + "\"");
        // Resetting both fields on each pass is what lets "before" and "page" show which fields a
        // message touched.
        frame->SetStatusText("before", 0);
        frame->SetStatusText("page", 1);
        write(frame, c.message);
        std::vector<std::string> queued = TakeQueued();
        ASSERT_EQ(queued.size(), c.queued.size());
        for (std::size_t i = 0; i < queued.size(); ++i) {
            std::string expected = c.queued[i];
            // The 8-character "{prefix}" placeholder is replaced by the real 12-character prefix
            // after its format is checked, so the comparison does not depend on the clock.
            if (expected.rfind("{prefix}", 0) == 0) {
                EXPECT_TRUE(IsTimePrefix(queued[i].substr(0, 12))) << queued[i];
                expected.replace(0, 8, queued[i].substr(0, 12));
            }
            EXPECT_EQ(queued[i], expected);
        }
        EXPECT_EQ(from_wx(frame->GetStatusBar()->GetStatusText(0)), c.status);
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "page");
    }
    // No window: the line is still queued.
    write(nullptr, "alone");
    EXPECT_EQ(TakeQueued().size(), 1u);
}

TEST_F(LogChannelTest, NewestFirstWithSpacersAndClearMarkers) {
    struct Case {
        std::vector<std::string> messages;
        std::vector<std::string> lines;  // from the top
    };
    // Each pass starts with a CLEAR, so the earlier pass's text is gone. Lines read from the top,
    // newest first. A CLEAR drops everything written before it, and "@CLEAR@" sent as a message is
    // plain text.
    const Case cases[] = {
        {{"A", "SPACER", "B"}, {"B ", "", "A "}},
        {{"A", "SPACER", "B", "CLEAR", "C", "D"}, {"D ", "C "}},
        {{"A", "CLEAR", "CLEAR"}, {}},
        {{"A", "CLEAR", "CLEAR", "E"}, {"E "}},
        {{"SPACER", "SPACER"}, {"", ""}},
        {{"A", "@CLEAR@", "B"}, {"B ", "@CLEAR@ ", "A "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.size());
        write(frame, "CLEAR");
        for (const std::string& message : c.messages) write(frame, message);
        drain_log(*log);
        EXPECT_EQ(Lines(Shown()), c.lines);
        // output() holds the same text the control shows.
        EXPECT_EQ(Shown(), output().text());
        EXPECT_TRUE(msgQueue().empty());
    }
}

TEST_F(LogChannelTest, LinesWaitForTheNextLogAndItContinuesTheText) {
    write(frame, "A");
    drain_log(*log);
    // Written while no log control exists: they wait in the queue.
    write(frame, "B");
    write(frame, "C");
    // B and C are still queued, so output() holds only A; substr(12) drops its prefix.
    EXPECT_EQ(output().text().substr(12), "A \n");

    auto* next = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxHSCROLL);
    drain_log(*next);
    // A new control receives the earlier text from output() with the waiting lines above it,
    // newest first.
    EXPECT_EQ(Lines(from_wx(next->GetValue())), (std::vector<std::string>{"C ", "B ", "A "}));

    // Across several passes the log keeps growing at the top.
    write(frame, "D");
    drain_log(*next);
    write(frame, "SPACER");
    write(frame, "E");
    drain_log(*next);
    EXPECT_EQ(Lines(from_wx(next->GetValue())),
              (std::vector<std::string>{"E ", "", "D ", "C ", "B ", "A "}));
    EXPECT_EQ(from_wx(next->GetValue()), output().text());
}

TEST_F(LogChannelTest, ThreadsQueueWithoutLosingOrReordering) {
    constexpr int threads = 4;
    constexpr int lines = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                queue_message(std::to_string(t) + " " + std::to_string(i));
        });
    }
    for (std::thread& writer : writers) writer.join();

    std::vector<int> next(threads, 0);
    int taken = 0;
    for (const std::string& item : TakeQueued()) {
        int t = 0, i = 0;
        // Skips the 12-character prefix and reads "<thread> <index>".
        ASSERT_EQ(std::sscanf(item.c_str() + 12, "%d %d", &t, &i), 2) << item;
        // next[t] is the index expected next from thread t. Lines from different threads may
        // interleave, but each thread's lines must arrive in order.
        EXPECT_EQ(i, next[t]++);
        ++taken;
    }
    EXPECT_EQ(taken, threads * lines);
}

}  // namespace
}  // namespace mosavo
