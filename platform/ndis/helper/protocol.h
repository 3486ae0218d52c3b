// What the program and its privileged helper, fernwick-radio, say to each other over a socket pair
// (SOCK_SEQPACKET: one request or reply a packet). A request is a fixed record of numbers: the
// helper takes no name or path from the program, and checks every request against the kernel
// before it acts (RadioService). An open capture socket comes back as an SCM_RIGHTS descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

namespace radio_helper {

// Bumped whenever a record changes, so that a program never talks to a helper of another build.
inline constexpr std::uint32_t kMagic = 0x46575202;  // "FWR" 2

// The helper is started with its end of the socket pair as this descriptor.
inline constexpr int kSocketFd = 3;

enum class Op : std::uint32_t {
  Hello = 1,          // value: the capabilities the helper holds (kCap*)
  TriggerScan = 2,    // ifindex: an interface that scans for networks
  AddMonitor = 3,     // wiphy: adds a monitor interface on that radio, brings it up; value: its index
  RemoveMonitor = 4,  // ifindex: a monitor interface this helper added
  SetChannel = 5,     // ifindex: a monitor interface; freqMHz: the channel's centre frequency
  OpenCapture = 6,    // ifindex: an interface that is up and delivers radiotap frames; the reply
                      // carries the open packet socket
};

inline constexpr std::uint32_t kCapNetAdmin = 1;
inline constexpr std::uint32_t kCapNetRaw = 2;

struct Request {
  std::uint32_t magic = kMagic;
  std::uint32_t op = 0;
  std::uint32_t ifindex = 0;
  std::uint32_t wiphy = 0;
  std::uint32_t freqMHz = 0;
};

struct Reply {
  std::uint32_t magic = kMagic;
  std::int32_t error = 0;  // 0, or the errno that says why not
  std::uint32_t value = 0;
};

// Sends one packet, with `passFd` (when >= 0) as an SCM_RIGHTS descriptor. Never raises SIGPIPE.
// False with errno set.
bool SendPacket(int socket, const void* data, std::size_t size, int passFd = -1);
// Receives one packet into `data` (at most `capacity` bytes): its size, 0 at the end of the stream,
// -1 with errno set. A packet longer than `capacity` is reported as EMSGSIZE. A descriptor that came
// with it goes to `*passedFd` (close-on-exec) when the caller asks for one; every other descriptor
// that came along is closed, so a peer cannot fill the table.
long ReceivePacket(int socket, void* data, std::size_t capacity, int* passedFd = nullptr);

// What the helper knows about an interface from the kernel.
struct InterfaceFacts {
  bool nl80211 = false;          // nl80211 lists it (type and wiphy below are its answer)
  std::uint32_t type = 0;        // NL80211_IFTYPE_*
  std::uint32_t wiphy = 0;
  bool radiotap = false;         // its link type is 802.11 with radiotap (a monitor's)
  bool up = false;
};

// The kernel, as the helper uses it; tests put a fake in its place.
class IRadioSystem {
 public:
  virtual ~IRadioSystem() = default;
  virtual std::optional<InterfaceFacts> Interface(std::uint32_t ifindex) = 0;
  virtual bool WiphyExists(std::uint32_t wiphy) = 0;
  // Each returns 0 or an errno.
  virtual int TriggerScan(std::uint32_t ifindex) = 0;
  virtual int AddMonitor(std::uint32_t wiphy, std::uint32_t& ifindex) = 0;
  virtual int RemoveInterface(std::uint32_t ifindex) = 0;
  virtual int SetChannel(std::uint32_t ifindex, std::uint32_t freqMHz) = 0;
  virtual int OpenCapture(std::uint32_t ifindex, int& fd) = 0;
};

// The helper's request checking and bookkeeping. It removes the monitor interfaces it added when it
// ends (the program went away: ended, killed or crashed).
class RadioService {
 public:
  // At most this many monitor interfaces at once.
  static constexpr std::size_t kMaxMonitors = 4;

  RadioService(IRadioSystem& system, std::uint32_t capabilities) : m_system(system), m_caps(capabilities) {}
  ~RadioService() { RemoveAdded(); }
  RadioService(const RadioService&) = delete;
  RadioService& operator=(const RadioService&) = delete;

  // Answers one packet of `size` bytes. `passFd` is set to a descriptor to send with the reply
  // (the caller sends it, then closes it), else -1.
  Reply Handle(const void* data, std::size_t size, int& passFd);
  void RemoveAdded();

 private:
  int Check(const Request& r, std::optional<InterfaceFacts>& facts);

  IRadioSystem& m_system;
  std::uint32_t m_caps;
  std::set<std::uint32_t> m_added;
};

// Serves requests on `socket` until the peer closes it (or it fails); the service's monitor
// interfaces are removed then.
void Serve(int socket, RadioService& service);

}  // namespace radio_helper
