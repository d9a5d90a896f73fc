#pragma once

// The log channel: senders on any thread queue short messages; the progress window's log
// control shows them, newest first, when the GUI thread is idle.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class wxFrame;
class wxTextCtrl;

namespace mosavo {

/// The message that queues an empty line, setting the line written next apart from older ones.
inline constexpr std::string_view spacer_message = "SPACER";
/// The message that empties the log.
inline constexpr std::string_view clear_message = "CLEAR";
/// The queued item that stands for clear_message.
inline constexpr std::string_view clear_marker = "@CLEAR@";

/// A first-in first-out queue of log items that any thread may add to and take from. It has no
/// capacity limit: adding never blocks and never drops an item.
class MessageQueue {
public:
    /// Adds an item at the back.
    void push(std::string item);
    /// Takes the oldest item, or gives nothing when the queue is empty.
    std::optional<std::string> pop();
    /// Whether the queue holds no item.
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::string> items_;
};

/// The log text as the log control shows it: every item taken from the queue since the last
/// clear marker, newest first. Used on the GUI thread only.
class LogOutput {
public:
    /// Puts an item in front of the text.
    void add(std::string item) { items_.push_back(std::move(item)); }
    /// Empties the text.
    void clear() { items_.clear(); }
    /// Whether the text is empty.
    bool empty() const { return items_.empty(); }
    /// The whole text, newest item first.
    std::string text() const;

private:
    // Oldest first, so that adding a line costs the same however long the log has grown.
    std::vector<std::string> items_;
};

/// The program's one log queue, filled by every `write` and drained by the progress window.
MessageQueue& msgQueue();

/// The program's one log text. It outlives each progress window; the next one continues from it.
LogOutput& output();

/// The item that `write` queues for a message: an empty line for "SPACER", the clear marker for
/// "CLEAR", nothing for the empty message, and otherwise the time prefix, the message, one blank
/// and a newline.
std::optional<std::string> log_item(const std::string& message);

/// The thread-safe half of `write`: queues the message's item and wakes idle processing. Gives
/// whether the message is a log line, whose bare text then belongs in status field 0 of the
/// writing window; a caller off the GUI thread carries that over to the GUI thread itself.
bool queue_message(const std::string& message);

/// Shows a message in status field 0 of the window (when it has a status bar). GUI thread only.
void show_status(wxFrame* window, const std::string& message);

/// Logs a message for the progress window's log and shows a log line in status field 0 of the
/// window (which may be null). GUI thread only; see queue_message for other threads.
void write(wxFrame* window, const std::string& message);

/// Takes every queued item into output() and into the log control, which then shows output():
/// newest first, emptied by each clear marker. A control that is still empty first receives the
/// log text so far, so a new log control continues the log. GUI thread only.
void drain_log(wxTextCtrl& control);

}  // namespace mosavo
