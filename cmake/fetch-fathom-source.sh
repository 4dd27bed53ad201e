#!/usr/bin/env bash
# Brings Debian's source package of Fathom (the Syzygy prober that Debian
# ships as libfathom-dev) into DEST, unpacked, for the Windows cross-build,
# which compiles it for the target: the host's library cannot be linked into
# a .exe, and the source is not kept in this repository.
#
# The machine's own Debian archives are asked, as deb-src, through a package
# index of this script's own in a scratch folder: the system's apt
# configuration and lists are left as they are, and no archive is named
# here. apt-get checks the index's signature and the files' hashes;
# dpkg-source (dpkg-dev) unpacks them.
# usage: fetch-fathom-source.sh DEST
set -euo pipefail
dest=${1:?usage: fetch-fathom-source.sh DEST}
command -v apt-get >/dev/null || { echo "apt-get is not available" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "dpkg-source is not installed (Debian: dpkg-dev)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/download"

# The system's Debian sources, turned to source indexes: deb822 files
# (Types: deb) and one-line entries (deb URI SUITE COMPONENTS).
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
    grep -q '^URIs:.*debian' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' "$f" >>"$work/parts/system.list"
done
if [ -z "$(cat "$work"/parts/* 2>/dev/null)" ]; then
    echo "no Debian archive in the apt sources of this machine" >&2
    exit 1
fi

apt=(apt-get -q -o "Dir::Etc::SourceList=$work/parts/none.list"
    -o "Dir::Etc::SourceParts=$work/parts" -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
"${apt[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work/download" && "${apt[@]}" source --download-only fathom) >"$work/source.log" 2>&1 ||
    { cat "$work/source.log" >&2; exit 1; }
dsc=("$work"/download/fathom_*.dsc)
[ ${#dsc[@]} -eq 1 ] || { echo "no single fathom .dsc was downloaded" >&2; exit 1; }
(cd "$work" && dpkg-source --no-check -x "${dsc[0]}" unpacked) >/dev/null
[ -f "$work/unpacked/src/tbprobe.c" ] || { echo "the fathom source package has no src/tbprobe.c" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/unpacked" "$dest"
echo "Debian's $(basename "${dsc[0]}" .dsc) unpacked into $dest"
