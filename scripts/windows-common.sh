# Sourced by the Windows build scripts: where the cache folder is, and how a
# third-party source comes in (Debian's source package, upstream tarball only,
# its checksum checked against the .dsc). Nothing of it enters the repository.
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

# apt-get source needs a deb-src line matching the deb lines.
ensure_deb_src() {
  if apt-get source --download-only --print-uris lib3ds >/dev/null 2>&1; then
    return
  fi
  local list=/etc/apt/sources.list.d/vestrel-src.sources
  local suites
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
  echo "windows: adding deb-src lines ($list)" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" | $sudo tee "$list" >/dev/null
  apt_run apt-get update -qq
}

# fetch_source PACKAGE: prints the folder the package's upstream source is
# unpacked in, fetching and checking it first if needed.
fetch_source() {
  local pkg=$1
  mkdir -p "$WIN_SRC"
  local dsc
  dsc=$(ls "$WIN_SRC/${pkg}"_*.dsc 2>/dev/null | head -1 || true)
  if [ -z "$dsc" ]; then
    ensure_deb_src
    # The Debian diff may be gone from the mirror (lib3ds): the upstream
    # tarball is all the build uses.
    (cd "$WIN_SRC" && apt-get source --download-only "$pkg" >/dev/null 2>&1 || true)
    dsc=$(ls "$WIN_SRC/${pkg}"_*.dsc 2>/dev/null | head -1 || true)
    [ -n "$dsc" ] || { echo "windows: no source package $pkg" >&2; return 1; }
  fi
  local sum size tarball
  read -r sum size tarball < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | grep -E ' [^ ]+\.orig\.tar\.[a-z0-9]+$' | head -1)
  [ -n "${tarball:-}" ] || { echo "windows: no upstream tarball in $dsc" >&2; return 1; }
  if [ ! -f "$WIN_SRC/$tarball" ]; then
    (cd "$WIN_SRC" && apt-get source --download-only "$pkg" >/dev/null 2>&1 || true)
  fi
  echo "$sum  $WIN_SRC/$tarball" | sha256sum --quiet -c - >&2 ||
    { echo "windows: checksum of $tarball does not match $dsc" >&2; return 1; }
  local dir=$WIN_SRC/$pkg
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    tar xf "$WIN_SRC/$tarball" -C "$dir" --strip-components=1
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}
