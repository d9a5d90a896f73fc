/*
 * Carries log messages from any thread to the GUI. queue_message turns each message into an item,
 * pushes it on the locked queue and wakes idle processing. drain_log, on the GUI thread, pops the
 * items in order, inserts each at the top of the text control and keeps it in output(), so that a
 * later control can be filled with the whole log. A clear marker empties both the control and
 * output().
 */
#include "ui/log_channel.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "core/time_prefix.h"
#include "ui/wx_text.h"

namespace mosavo {

void MessageQueue::push(std::string item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
}

std::optional<std::string> MessageQueue::pop() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    std::string item = std::move(items_.front());
    items_.pop_front();
    return item;
}

bool MessageQueue::empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
}

// Sums the sizes first so that the text is built with one allocation, then joins the items from
// the back, because items_ keeps them oldest first.
std::string LogOutput::text() const {
    std::size_t size = 0;
    for (const std::string& item : items_) size += item.size();
    std::string text;
    text.reserve(size);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) text += *it;
    return text;
}

MessageQueue& msgQueue() {
    static MessageQueue queue;
    return queue;
}

LogOutput& output() {
    static LogOutput text;
    return text;
}

std::optional<std::string> log_item(const std::string& message) {
    if (message == spacer_message) return std::string("\n");
    if (message == clear_message) return std::string(clear_marker);
    if (message.empty()) return std::nullopt;
    return time_prefix_now() + message + " \n";
}

bool queue_message(const std::string& message) {
    std::optional<std::string> item = log_item(message);
    if (!item) return false;
    msgQueue().push(std::move(*item));
    wxWakeUpIdle();
    // True only for ordinary lines: a spacer or clear item is queued all the same but has no text
    // for the status bar.
    return message != spacer_message && message != clear_message;
}

void show_status(wxFrame* window, const std::string& message) {
    // SetStatusText asserts on a frame without a status bar.
    if (window && window->GetStatusBar()) window->SetStatusText(to_wx(message), 0);
}

void write(wxFrame* window, const std::string& message) {
    if (queue_message(message)) show_status(window, message);
}

void drain_log(wxTextCtrl& control) {
    LogOutput& log = output();
    // Filling the control comes before popping, so queued items go on top of the earlier log
    // instead of appearing twice.
    if (control.IsEmpty() && !log.empty()) control.ChangeValue(to_wx(log.text()));
    while (std::optional<std::string> item = msgQueue().pop()) {
        if (*item == clear_marker) {
            log.clear();
            control.Clear();
            continue;
        }
        // Writing the new line at the top shows the same text as replacing the whole text with
        // the log, without a cost that grows with the log's length.
        control.SetInsertionPoint(0);
        control.WriteText(to_wx(*item));
        log.add(std::move(*item));
    }
}

}  // namespace mosavo
