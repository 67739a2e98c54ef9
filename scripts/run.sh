#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts it. When no host
# installation is found, the suite works on a copy of examples/host in the
# user's data folder (the copy in the repository is never changed).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/bin/orvane-tc-editors ]; then
  exec build/bin/orvane-tc-editors "$@"
fi
echo "Built. The launcher is not part of this build yet; programs built so far:"
found=0
for p in drusk qorrin velmot fennox tamrel wendry; do
  if [ -x "build/bin/$p" ]; then echo "  build/bin/$p"; found=1; fi
done
[ "$found" = 1 ] || echo "  (none yet: the libraries and their tests are built)"
