#pragma once

#include <string>
#include <utility>

namespace vestrel {

// The result of an operation that can fail at a subsystem boundary: success,
// or a message for the user that names the file and what went wrong.
class Status {
public:
    Status() = default;
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }

private:
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

    bool failed_ = false;
    std::string message_;
};

}  // namespace vestrel
