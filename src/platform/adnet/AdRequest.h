#pragma once
#include <string>
#include <vector>

namespace gb {

// What an ad load asks the network for. Only test devices are carried.
class AdRequest {
 public:
  static constexpr const char* kTestDeviceEmulator = "EMULATOR";  // the network's id of emulators

  class Builder {
   public:
    Builder& addTestDevice(std::string deviceId);
    AdRequest build() const;

   private:
    std::vector<std::string> testDevices_;
  };

  const std::vector<std::string>& testDevices() const { return testDevices_; }

 private:
  std::vector<std::string> testDevices_;
};

}  // namespace gb
