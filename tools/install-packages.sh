#!/usr/bin/env bash
# Installs the Debian packages of a list (one a line, "#" starts a comment)
# that are not installed yet. As root it runs apt-get; otherwise it prints
# the command to run and fails.
#   tools/install-packages.sh LIST [--no-install]
# With --no-install it only fails, naming the missing packages.
set -euo pipefail

list=$1
install=${2:-}
wanted=$(grep -v '^#' "$list" | sed '/^\s*$/d')
missing=()
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$install" = --no-install ]; then
  echo "Missing packages: ${missing[*]}" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
