// The one error type of Ovelin. Host error codes (errno) are turned into a
// Status once, where the platform layer calls the host; nothing above it sees
// errno.
#ifndef OVELIN_PLATFORM_STATUS_H_
#define OVELIN_PLATFORM_STATUS_H_

#include <exception>
#include <string>
#include <utility>

namespace ovelin {

class Status {
 public:
  enum class Code {
    kOk,
    kNotFound,        // no such file or directory
    kExists,          // create-new found the name taken
    kAccessDenied,    // permissions, a directory where a file was wanted, a link refused
    kNoSpace,         // the disk is full
    kIoError,         // any other failure of the host
    kInvalidArgument, // a text that cannot name or mean what it must
  };

  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(Code code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

// A failure that ends the command in which it happens. The old platform raised
// these from file and list operations; the event dispatch catches them and
// shows message() in a message box (ui::Form::RunEvent), and whatever the
// command changed before stays changed. message() is CP1252 text.
class RaisedError : public std::exception {
 public:
  explicit RaisedError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_STATUS_H_
