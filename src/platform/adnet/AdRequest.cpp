/*
 * Gathers test device ids by value and copies them into each request, so a builder stays usable
 * after build.
 */
#include "platform/adnet/AdRequest.h"

namespace gb {

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
  testDevices_.push_back(std::move(deviceId));
  return *this;
}

AdRequest AdRequest::Builder::build() const {
  AdRequest request;
  request.testDevices_ = testDevices_;
  return request;
}

}  // namespace gb
