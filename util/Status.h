#pragma once

#include <string>
#include <utility>

namespace vestrel {

// What a user can do about a failure where a front end offers a way round
// it (an option of the command line, a parameter in Python). The core names
// it; each front end words its own hint, so no message of the core speaks of
// one front end's options.
enum class Remedy {
    kNone,
    kWithoutBackup,  // change the archive without keeping a backup
    kResize,         // filter the image to the texture's size
    kUtf8Names,      // store the names as UTF-8
    kAddTo,          // add a file no archive holds to an archive named for it
    kForce,          // go on over a file changed outside the mod list
};

// The result of an operation that can fail at a subsystem boundary: success,
// or a message for the user that names the file and what went wrong.
class Status {
public:
    Status() = default;
    static Status failure(std::string message, Remedy remedy = Remedy::kNone) {
        return Status(std::move(message), remedy);
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }
    Remedy remedy() const { return remedy_; }
    // The same failure with what it concerns before its message
    // ("PATH: " + message); success stays success.
    Status within(const std::string& prefix) const {
        return failed_ ? Status(prefix + message_, remedy_) : *this;
    }

private:
    Status(std::string message, Remedy remedy)
        : failed_(true), message_(std::move(message)), remedy_(remedy) {}

    bool failed_ = false;
    std::string message_;
    Remedy remedy_ = Remedy::kNone;
};

}  // namespace vestrel
