#include "text/status.h"

#include <cstring>

namespace kestrin {

std::string ErrnoText(std::string_view action, int err) {
  std::string text(action);
  text += ": ";
  text += std::strerror(err);
  return text;
}

std::string Status::ToString() const {
  switch (code_) {
    case Code::kOk:
      return "ok";
    case Code::kAbandoned:
      return "abandoned";
    case Code::kIoError:
      break;
  }
  return file_ + ": " + what_;
}

}  // namespace kestrin
