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

# fetch_source [--patched] PACKAGE: prints the folder the package's upstream
# source is unpacked in, fetching and checking it first if needed. Only the
# upstream tarball is needed, checked against the SHA-256 that apt's signed
# source index gives for it: a mirror may have dropped the .dsc or the Debian
# diff of an older revision (lib3ds, a libpng security update) while keeping
# the tarball they share. With --patched, Debian's patches (its security
# fixes among them) are applied too when the mirror still holds them, checked
# the same way; when it does not, the upstream source is built and a warning
# says so.
fetch_source() {
  local patched=""
  if [ "$1" = "--patched" ]; then
    patched=1
    shift
  fi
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
  fetch_checked "$uri" "$tarball" "${sum:-}" ||
    { echo "windows: no upstream tarball of source package $pkg could be fetched and checked" >&2; return 1; }
  local debian="" state=$tarball
  if [ -n "$patched" ]; then
    read -r uri debian size sum < <(grep -E "(\.debian\.tar\.[a-z0-9]+|\.diff\.gz)' " <<<"$uris" | head -1)
    if [ -n "${debian:-}" ] && fetch_checked "$uri" "$debian" "${sum:-}" 2>/dev/null; then
      state="$tarball $debian"
    else
      echo "windows: warning: Debian's patches for $pkg could not be fetched; building its upstream source as released" >&2
      debian=""
    fi
  fi
  local dir=$WIN_SRC/$pkg
  if [ ! -f "$dir/.unpacked" ] || [ "$(cat "$dir/.unpacked")" != "$state" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    tar xf "$WIN_SRC/$tarball" -C "$dir" --strip-components=1
    [ -z "$debian" ] || apply_debian_patches "$dir" "$WIN_SRC/$debian" ||
      { echo "windows: Debian's patches for $pkg do not apply" >&2; return 1; }
    echo "$state" >"$dir/.unpacked"
  fi
  echo "$dir"
}

# fetch_checked URI FILE SHA256:SUM: FILE in $WIN_SRC, fetched unless it is
# there already with that checksum.
fetch_checked() {
  local uri=${1//\'/} file=$2 sum=$3
  [ -n "$file" ] && [[ "$sum" == SHA256:* ]] || return 1
  sum=${sum#SHA256:}
  if ! echo "$sum  $WIN_SRC/$file" | sha256sum --quiet -c - >/dev/null 2>&1; then
    rm -f "$WIN_SRC/$file"
    /usr/lib/apt/apt-helper download-file "$uri" "$WIN_SRC/$file" "SHA256:$sum" >/dev/null 2>&1 ||
      { echo "windows: could not fetch $uri" >&2; return 1; }
  fi
  echo "$sum  $WIN_SRC/$file" | sha256sum --quiet -c - >&2 ||
    { echo "windows: checksum of $file does not match apt's source index" >&2; return 1; }
}

# apply_debian_patches DIR DEBIAN: a 3.0 (quilt) debian.tar or a 1.0 diff.gz
# unpacked over DIR, then the patches its series lists applied in order.
apply_debian_patches() {
  local dir=$1 debian=$2 patch
  case $debian in
  *.diff.gz) zcat "$debian" | patch -d "$dir" -p1 -s -f >/dev/null || return 1 ;;
  *) tar xf "$debian" -C "$dir" || return 1 ;;
  esac
  [ -f "$dir/debian/patches/series" ] || return 0
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$dir/debian/patches/series" | while read -r patch level; do
    patch -d "$dir" "${level:--p1}" -s -f <"$dir/debian/patches/$patch" >/dev/null || exit 1
  done
}
