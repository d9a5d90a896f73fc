#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace mosavo {

/// What kind of failure kept a picture off the page; the "Debug info" line names it.
enum class FailureKind { read, decode, value, write, font, thumbnail, memory, internal };

/// The word the "Debug info" line shows for a kind of failure ("read", "decode", ...).
std::string_view name_of(FailureKind kind);

/// A failure while one picture is processed: its kind, and what() the user-facing text.
class RunError : public std::runtime_error {
public:
    RunError(FailureKind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    FailureKind kind() const { return kind_; }

private:
    FailureKind kind_;
};

/// A picture's failure as the run reports it.
struct PhotographFailure {
    FailureKind kind;
    std::string text;
};

/// The failure that the exception being handled stands for; call it only inside a catch block
/// for std::exception. The one place where a picture's exceptions become failures: RunError
/// keeps its kind, running out of memory is "memory", anything else "internal".
PhotographFailure current_failure();

}  // namespace mosavo
