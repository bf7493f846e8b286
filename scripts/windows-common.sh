# Sourced by the Windows build scripts: where the cache folder is, and how a
# third-party source comes in (Debian's source package, upstream tarball only,
# its checksum checked against apt's source index). Nothing of it enters the repository.
VESTREL_WINDOWS_CACHE=${VESTREL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vestrel-windows}
export VESTREL_WINDOWS_CACHE
WIN_SRC=$VESTREL_WINDOWS_CACHE/src
WIN_PREFIX=$VESTREL_WINDOWS_CACHE/prefix
WIN_TOOLCHAIN=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/mingw-w64-x86_64.cmake
MINGW=x86_64-w64-mingw32

# Runs an apt command, under the lock file named by APT_LOCK when one is set
# (machines where several people install at once).
apt_run() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -n "${APT_LOCK:-}" ]; then
    $sudo flock "$APT_LOCK" env DEBIAN_FRONTEND=noninteractive "$@"
  else
    $sudo env DEBIAN_FRONTEND=noninteractive "$@"
  fi
}

# apt-get source needs deb-src lines matching the deb lines. Made from the
# machine's own apt sources (the same mirrors, suites, components and keys),
# deb822 stanzas and one-line entries alike.
deb_src_from_sources() {
  local f
  for f in "${APT_ETC:-/etc/apt}"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Each enabled stanza whose Types has deb, again as deb-src.
    awk 'function flush() {
           if (stanza != "" && deb && !off) printf "Types: deb-src\n%s\n\n", stanza
           stanza = ""; deb = 0; off = 0
         }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         /^Types:/ { deb = ($0 ~ /[ \t]deb([ \t]|$)/); next }
         /^Enabled:[ \t]*no/ { off = 1 }
         { stanza = stanza (stanza == "" ? "" : "\n") $0 }
         END { flush() }' "$f"
  done
}
deb_src_one_line() {
  local f
  for f in "${APT_ETC:-/etc/apt}"/sources.list "${APT_ETC:-/etc/apt}"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[ \t]*deb[ \t]\{1,\}/deb-src /p' "$f"
  done
}
ensure_deb_src() {
  if apt-get source --download-only --print-uris lib3ds >/dev/null 2>&1; then
    return
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local stanzas lines
  stanzas=$(deb_src_from_sources)
  lines=$(deb_src_one_line)
  [ -n "$stanzas$lines" ] || { echo "windows: no deb lines in /etc/apt to add deb-src lines for" >&2; return 1; }
  if [ -n "$stanzas" ]; then
    echo "windows: adding deb-src lines (/etc/apt/sources.list.d/vestrel-src.sources)" >&2
    printf '%s\n' "$stanzas" | $sudo tee /etc/apt/sources.list.d/vestrel-src.sources >/dev/null
  fi
  if [ -n "$lines" ]; then
    echo "windows: adding deb-src lines (/etc/apt/sources.list.d/vestrel-src.list)" >&2
    printf '%s\n' "$lines" | $sudo tee /etc/apt/sources.list.d/vestrel-src.list >/dev/null
  fi
  apt_run apt-get update -qq
}

# fetch_source PACKAGE: prints the folder the package's upstream source is
# unpacked in, fetching and checking it first if needed. Only the upstream
# tarball is fetched, checked against the SHA-256 that apt's signed source
# index gives for it: a mirror may have dropped the .dsc or the Debian diff
# of an older revision (lib3ds, a libpng security update) while keeping the
# tarball they share.
fetch_source() {
  local pkg=$1
  mkdir -p "$WIN_SRC"
  # Asked from an empty folder: apt leaves out the files it finds already
  # downloaded in the current one.
  local uris empty
  empty=$(mktemp -d)
  uris=$(cd "$empty" && apt-get source --download-only --print-uris "$pkg" 2>/dev/null || true)
  if ! grep -q "\.orig\.tar\." <<<"$uris"; then
    ensure_deb_src
    uris=$(cd "$empty" && apt-get source --download-only --print-uris "$pkg" 2>/dev/null || true)
  fi
  rmdir "$empty"
  local uri tarball size sum
  read -r uri tarball size sum < <(grep -E "\.orig\.tar\.[a-z0-9]+' " <<<"$uris" | head -1)
  [ -n "${tarball:-}" ] && [[ "${sum:-}" == SHA256:* ]] ||
    { echo "windows: no upstream tarball with a SHA-256 for source package $pkg" >&2; return 1; }
  uri=${uri//\'/}
  sum=${sum#SHA256:}
  if ! echo "$sum  $WIN_SRC/$tarball" | sha256sum --quiet -c - >/dev/null 2>&1; then
    rm -f "$WIN_SRC/$tarball"
    /usr/lib/apt/apt-helper download-file "$uri" "$WIN_SRC/$tarball" "SHA256:$sum" >/dev/null 2>&1 ||
      { echo "windows: could not fetch $uri" >&2; return 1; }
  fi
  echo "$sum  $WIN_SRC/$tarball" | sha256sum --quiet -c - >&2 ||
    { echo "windows: checksum of $tarball does not match apt's source index" >&2; return 1; }
  local dir=$WIN_SRC/$pkg
  if [ ! -f "$dir/.unpacked" ] || [ "$(cat "$dir/.unpacked")" != "$tarball" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    tar xf "$WIN_SRC/$tarball" -C "$dir" --strip-components=1
    echo "$tarball" >"$dir/.unpacked"
  fi
  echo "$dir"
}
