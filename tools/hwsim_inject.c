/* For the real-kernel test: sends radiotap beacons on a monitor interface as fast as it can for a
 * number of seconds, from COUNT made-up addresses in turn (a flood), and prints how many it sent.
 * mac80211_hwsim puts every frame sent on the simulated air, where hwsim0 hears it.
 *
 *   hwsim_inject IFACE SECONDS COUNT      (root, in the guest)
 */
#include <arpa/inet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: hwsim_inject IFACE SECONDS COUNT\n");
    return 2;
  }
  const unsigned ifindex = if_nametoindex(argv[1]);
  const double seconds = atof(argv[2]);
  const unsigned long count = strtoul(argv[3], NULL, 10);
  int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
  struct sockaddr_ll address = {0};
  address.sll_family = AF_PACKET;
  address.sll_ifindex = (int)ifindex;
  address.sll_protocol = htons(ETH_P_ALL);
  if (!ifindex || count == 0 || fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0) {
    perror("hwsim_inject");
    return 1;
  }
  /* Radiotap (no fields), then a beacon: header, timestamp, interval, capability, name, rates, DS. */
  unsigned char frame[] = {0, 0, 8, 0, 0, 0, 0, 0,
                           0x80, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                           0x06, 0, 0, 0, 0, 0, 0x06, 0, 0, 0, 0, 0, 0x10, 0,
                           1, 2, 3, 4, 5, 6, 7, 8, 0x64, 0, 0x01, 0,
                           0, 5, 'f', 'l', 'o', 'o', 'd', 1, 4, 0x82, 0x84, 0x8b, 0x96, 3, 1, 6};
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  unsigned long sent = 0;
  for (unsigned long i = 0;; ++i) {
    if ((i & 255) == 0) {
      clock_gettime(CLOCK_MONOTONIC, &now);
      if ((double)(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9 >= seconds) break;
    }
    const unsigned long n = i % count;
    for (int k = 0; k < 2; ++k) {
      frame[8 + 12 + 6 * k] = (unsigned char)(n >> 24 & 0xff);
      frame[8 + 13 + 6 * k] = (unsigned char)(n >> 16);
      frame[8 + 14 + 6 * k] = (unsigned char)(n >> 8);
      frame[8 + 15 + 6 * k] = (unsigned char)n;
    }
    if (send(fd, frame, sizeof frame, 0) == (ssize_t)sizeof frame) ++sent;
  }
  printf("%lu\n", sent);
  return 0;
}
