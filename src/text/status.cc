/*
 * Gives a Status its printable text.
 */
#include "text/status.h"

namespace kestrin {

std::string Status::ToString() const {
  switch (code_) {
    case Code::kOk:
      return "ok";
    case Code::kAbandoned:
      return "abandoned";
    case Code::kIoError:
      // Leaving the switch here keeps a return on every path.
      break;
  }
  return file_ + ": " + what_;
}

}  // namespace kestrin
