#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the launcher. When no
# host installation is found, the suite works on a copy of examples/host in
# the user's data folder (the copy in the repository is never changed).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what running needs: the launcher, the six editors and the files they
# read beside them. Tests and benchmarks are the test command's.
programs=(launcher Drusk qorrin Velmot fennox tamrel Wendry
          toolbar_icon_library qorrin_icon_library tamrel_data_file example_host_icon_library)
cmake --build build -j "$(nproc)" --target "${programs[@]}"

# Windows form of a host path: drive Z: is the file-system root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A host is installed when COMMANDER_PATH is set, or the host's key is in our
# registry store or in the Wine prefix's user.reg (a prefix holds system.reg;
# there the key is relative to the user and its backslashes are doubled).
registry="${ORVANE_REGISTRY_FILE:-${XDG_CONFIG_HOME:-$HOME/.config}/orvane-tc-editors/registry.reg}"
prefix="${WINEPREFIX:-$HOME/.wine}"
host_found() {
  [ -n "${COMMANDER_PATH:-}" ] && return 0
  grep -qi 'Ghisler\\Total Commander\]' "$registry" 2>/dev/null && return 0
  [ -f "$prefix/system.reg" ] && grep -qi '^\[Software\\\\Ghisler\\\\Total Commander\]' "$prefix/user.reg" 2>/dev/null
}
# Sets KEY=VALUE in [Common] of the suite settings file $settings: the key's
# first line there is replaced, else the line ends the section (made when
# missing); every other line is kept, and the file's CR LF.
set_common() {
  [ -f "$settings" ] || : > "$settings"
  KEY="$1" LINE="$1=$2" awk '
    BEGIN { key = tolower(ENVIRON["KEY"]); line = ENVIRON["LINE"] }
    { text = $0; sub(/\r$/, "", text) }
    text ~ /^[ \t]*\[/ {
      if (common && !done) { printf "%s\r\n", line; done = 1 }
      common = tolower(text) ~ /^[ \t]*\[common\][ \t]*$/
      if (common) seen = 1
      print; next
    }
    common && !done {
      name = tolower(text); sub(/^[ \t]+/, "", name)
      if (index(name, key) == 1 && substr(name, length(key) + 1) ~ /^[ \t]*=/) { printf "%s\r\n", line; done = 1; next }
    }
    { print }
    END { if (!done) { if (!seen) printf "[Common]\r\n"; printf "%s\r\n", line } }
  ' "$settings" > "$settings.new"
  mv "$settings.new" "$settings"
}

host_folder="the host installation named in the registry"
[ -n "${COMMANDER_PATH:-}" ] && host_folder="$COMMANDER_PATH"
if ! host_found; then
  example="${XDG_DATA_HOME:-$HOME/.local/share}/orvane-tc-editors/example-host"
  if [ ! -d "$example" ]; then
    mkdir -p "$(dirname "$example")"
    cp -R examples/host "$example"
    echo "No host installation found: working on a copy of the example host in $example"
  fi
  # The example's icon library is built, not kept in the repository; a copy
  # made before it existed gets it too.
  if [ ! -f "$example/wcmicons.dll" ]; then
    cp build/examples/host/wcmicons.dll "$example/wcmicons.dll"
  fi
  host_folder="$example (the example host)"
  # Recorded where every later start of any program looks last: the suite
  # settings' own host folder and settings files in [Common], read only after
  # COMMANDER_PATH, COMMANDER_INI and the registry (ours and the Wine
  # prefix's). A host installed later is found first, and the first program
  # that finds it records its folder over ours.
  settings="${XDG_CONFIG_HOME:-$HOME/.config}/orvane-tc-editors/orvane tc editors.ini"
  mkdir -p "$(dirname "$settings")"
  set_common TCInstallDir "$(winpath "$example")"
  set_common UserDefinedWincmd "$(winpath "$example/wincmd.ini")"
  # The example's FTP settings file is the one the user chose (Tamrel and
  # Wendry then do not ask for it), unless a file is chosen already.
  if ! grep -qi '^[[:space:]]*UserDefinedWcxftp[[:space:]]*=' "$settings" 2>/dev/null; then
    set_common UserDefinedWcxftp "$(winpath "$example/wcx_ftp.ini")"
  fi
fi

echo "Opening the launcher (build/bin/orvane-tc-editors) on $host_folder"
exec build/bin/orvane-tc-editors "$@"
