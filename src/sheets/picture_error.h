#pragma once

#include <stdexcept>
#include <string>

namespace mosavo {

/// A failure while one picture is processed. `kind` is a short stable category name shown in the
/// "Debug info" line ("read", "decode", "font", "write", "value", "thumbnail"); what() is the
/// user-facing text.
class PictureError : public std::runtime_error {
public:
    PictureError(std::string kind, const std::string& text)
        : std::runtime_error(text), kind_(std::move(kind)) {}
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

}  // namespace mosavo
