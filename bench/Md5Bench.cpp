// qm-md5-bench FILE: the engine's MD5 check of FILE (digest in the marker
// file FILE.db), for the benchmark's comparison with md5sum.
#include <cstdio>

#include "engine/CDownLoadImpl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    // Standard error is the only place to tell; the exit code tells it too.
    (void)std::fprintf(stderr, "usage: qm-md5-bench FILE\n");
    return 64;
  }
  CDownLoadImpl impl;
  const int rc = impl.checkMD5(argv[1], "", "", "bench");
  return rc == 0 ? 0 : 1;
}
