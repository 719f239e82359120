/*
 * Logs a handler's exception as one line, such as "event handler failed: ...".
 */
#include "platform/rx/Subject.h"

#include <string>

#include "platform/device/Log.h"

namespace gb::detail {

void logHandlerError(const char* where, const std::exception& e) {
  Log::error(std::string(where) + " failed: " + e.what());
}

}  // namespace gb::detail
