#!/usr/bin/env bash
# Regenerates every committed constant table from its packaged source.
#   tools/regenerate.sh                write the tables into the source tree
#   tools/regenerate.sh --check        write them into a scratch folder and
#                                      compare them byte for byte with the
#                                      committed ones (exit status 1 on a
#                                      difference, with the differences)
#   ... --no-install                   do not install missing packages
# The Debian packages of tools/packages-generate.txt are installed first
# when some are missing (as root; otherwise the command to run is shown).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=write
install=yes
for argument in "$@"; do
  case "$argument" in
    --check) mode=check ;;
    --no-install) install=no ;;
    *)
      echo "usage: $0 [--check] [--no-install]" >&2
      exit 2
      ;;
  esac
done

# Every generated table, and the generator that writes it.
generate_into() {
  local folder=$1
  /usr/bin/python3 tools/gen_sgsymbols.py > "$folder/sgsymbols_table.cpp"
  /usr/bin/python3 tools/gen_sg_number_data.py > "$folder/sgnumberdata.cpp"
  /usr/bin/python3 tools/gen_atomic_data.py "$folder"
}

if [ "$install" = yes ]; then
  tools/install-packages.sh tools/packages-generate.txt
else
  tools/install-packages.sh tools/packages-generate.txt --no-install
fi
if [ "$mode" = write ]; then
  generate_into spacegroup
  exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
generate_into "$scratch"
status=0
for table in "$scratch"/*.cpp; do
  committed="spacegroup/$(basename "$table")"
  if ! cmp -s "$table" "$committed"; then
    echo "$committed differs from what its generator writes:"
    diff "$committed" "$table" | head -n 40 || true
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "Every table in spacegroup/ is what its generator writes."
fi
exit "$status"
