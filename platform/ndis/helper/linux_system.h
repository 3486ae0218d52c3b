// The helper's IRadioSystem on the running kernel (nl80211, ioctls, packet sockets).
#pragma once

#include <memory>

#include "platform/ndis/helper/protocol.h"

class Nl80211Socket;

namespace radio_helper {

class LinuxRadioSystem : public IRadioSystem {
 public:
  LinuxRadioSystem();
  ~LinuxRadioSystem() override;
  std::optional<InterfaceFacts> Interface(std::uint32_t ifindex) override;
  bool WiphyExists(std::uint32_t wiphy) override;
  int TriggerScan(std::uint32_t ifindex) override;
  int AddMonitor(std::uint32_t wiphy, std::uint32_t& ifindex) override;
  int RemoveInterface(std::uint32_t ifindex) override;
  int SetChannel(std::uint32_t ifindex, std::uint32_t freqMHz) override;
  int OpenCapture(std::uint32_t ifindex, int& fd) override;

 private:
  std::unique_ptr<Nl80211Socket> m_socket;  // opened again after a fault
};

}  // namespace radio_helper
