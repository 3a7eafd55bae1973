#!/usr/bin/env bash
# Kem's one entry point on a Debian machine.
#   ./build.sh test [PRESET]   install what is missing, build, run every test
#   ./build.sh run             install what is missing, build, start the kem program
# PRESET is "default" (the default), "asan" (AddressSanitizer and
# UndefinedBehaviorSanitizer) or "tsan" (ThreadSanitizer). Both commands can be run again
# at any time: they install only what is missing and rebuild only what changed.
set -euo pipefail
cd "$(dirname "$0")"

command_name=${1:-test}
preset=${2:-default}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" --parallel "$(nproc)"
}

tools/install-packages.sh tools/packages.txt
case "$command_name" in
  test)
    build "$preset"
    # The drawing and GUI tests need a display: give them a virtual one.
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" --parallel "$(nproc)"
    ;;
  run)
    build default
    exec build/default/kem
    ;;
  *)
    echo "usage: $0 test [default|asan|tsan] | run" >&2
    exit 2
    ;;
esac
