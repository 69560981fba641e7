/* The reference our BLAKE2sp is checked against: libb2's BLAKE2sp of
 * standard input, printed as 64 lowercase hex digits. It runs as a process
 * of its own, its OpenMP runtime set up as libb2 expects it, so nothing the
 * tests or our extractor do to their own environment can reach it. */
#include <blake2.h>
#include <stdio.h>

int main(void) {
  blake2sp_state state;
  if (blake2sp_init(&state, BLAKE2S_OUTBYTES) != 0) return 1;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, stdin)) > 0) blake2sp_update(&state, buf, n);
  if (ferror(stdin)) return 1;
  unsigned char out[BLAKE2S_OUTBYTES];
  if (blake2sp_final(&state, out, sizeof out) != 0) return 1;
  for (size_t i = 0; i < sizeof out; ++i) printf("%02x", out[i]);
  printf("\n");
  return 0;
}
