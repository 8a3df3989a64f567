#!/usr/bin/env bash
# Installs the Debian packages that the named groups need (scripts/packages/
# GROUP.txt), but only those that are missing, so that a ready machine runs
# no apt at all. --all names every group but the benchmarks' own, whose
# peers only bench/run.sh needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
groups=("$@")
if [[ "${1:-}" == --all ]]; then
  groups=()
  for list in "$here"/packages/*.txt; do
    group=$(basename "$list" .txt)
    [[ "$group" == bench ]] || groups+=("$group")
  done
fi
wanted=()
for group in "${groups[@]}"; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    wanted+=("$pkg")
  done < "$here/packages/$group.txt"
done
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
# Other installations may hold dpkg's lock for a while: wait for it.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${sudo[@]}" "${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends \
  "${missing[@]}" </dev/null
