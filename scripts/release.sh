#!/usr/bin/env bash
# Builds everything an author or a packager downloads, from the committed
# tree, into dist/:
#
#   velmodb.html                  the page, one offline file
#   velmodb-VERSION-win64.zip     the Windows programs, the page, the documents and notices
#   velmodb_VERSION_amd64.deb     the Debian package, the page and its menu entry with it
#   velmodb-VERSION.tar.gz        the source: the commit's tree (a snapshot's with its VERSION)
#   velmodb-VERSION.spdx.json     the bill of materials (SPDX 2.3): what each file carries, and its licence
#   SHA256SUMS                    over all of them
#
#   scripts/release.sh [--version | --toolchain]
#
# (--version prints "release VERSION" or "snapshot VERSION", what it would
# make, and makes nothing; where the run would refuse the tree, it says so
# and fails as the run does. --toolchain prints the Debian packages, with
# their versions, that make the bytes, as the bill of materials lists them.)
#
# One version names one set of files (cmake/version.cmake tells which):
#
# - A release, where CHANGELOG.md dates the section of the version in
#   CMakeLists.txt and lists nothing under [Unreleased]. Every time stamp is
#   that date, so the bytes depend on the tree alone. The first run records
#   the sums in releases/VERSION.SHA256SUMS and the bill of materials in
#   releases/VERSION.spdx.json, to be committed; from then on a tree that
#   builds other bytes under that version is refused, and so is, once the
#   tag vVERSION is made, a tree other than the tag's. LICENSE's copyright
#   must reach the release's year.
# - A snapshot, at any other commit: VERSION~snapshot.DATE.COMMIT (before
#   VERSION is released; +snapshot after it), by the commit's date and its
#   first 12 hex digits, in every file name (the page's too), in --version
#   and in the file VERSION of the tarball, which builds the same snapshot
#   without git. Every time stamp is the commit's.
#
# To release: scripts/cut.sh VERSION YYYY-MM-DD, which moves the entries
# under [Unreleased] to a heading "## [VERSION] - YYYY-MM-DD", sets the
# version, commits, runs this, commits what it records, and tags it.
#
# Reproducible: two clones, in any folders (non-ASCII names and spaces
# too), at any time, give the same bytes. It builds from an export of HEAD
# (so the tree must be clean), archive entries are sorted and no file holds
# a build path. The builds run in an environment of their own: PATH and
# HOME are kept; LC_ALL=C.UTF-8, TZ=UTC, umask 022 and SOURCE_DATE_EPOCH
# are set, and TMPDIR is a folder of the run's own under the system's,
# removed at its end (a caller's may hold letters or spaces that lintian and
# GCC's LTO cannot take, and lintian leaves files in it); everything else (CFLAGS, CXXFLAGS, CPPFLAGS,
# LDFLAGS, CC, CXX, MAKEFLAGS, CMAKE_*, EMCC_CFLAGS, GZIP, TAR_OPTIONS...)
# is dropped. Every tool is checked, with its Debian package, before any
# work; everything is built in build-release/, and dist/ is replaced by the
# finished set at the end alone, so a run that fails leaves it as it was.
set -euo pipefail
if [ -z "${VELMODB_RELEASE_ENV:-}" ]; then
  exec env -i VELMODB_RELEASE_ENV=1 PATH="$PATH" ${HOME:+HOME="$HOME"} \
    LC_ALL=C.UTF-8 TZ=UTC "$BASH" "$0" "$@"
fi
cd "$(dirname "$0")/.."
umask 022

fail() { echo "release: $*" >&2; exit 1; }
tools='git git
python3 python3
cmake cmake
cpack cmake
make make
g++ g++
strip binutils
gzip gzip
tar tar
sha256sum coreutils
emcmake emscripten
emcc emscripten
em++ emscripten
em-config emscripten
node nodejs
x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
x86_64-w64-mingw32-gcc gcc-mingw-w64-x86-64-posix
x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64
x86_64-w64-mingw32-strip binutils-mingw-w64-x86-64
groff groff-base
dpkg-query dpkg
dpkg-deb dpkg
dpkg-shlibdeps dpkg-dev
file file
lintian lintian
desktop-file-validate desktop-file-utils
mktemp coreutils'
missing=0
while read -r tool package; do
  if ! command -v "$tool" >/dev/null; then
    echo "release: $tool is not installed (package $package)" >&2
    missing=1
  fi
done <<<"$tools"
[ "$missing" = 0 ] || exit 1

# The toolchain: the Debian package, and its version, of each tool the run
# calls, of the compilers and linkers behind them, and of the libraries they
# link in; the bill of materials records it, so that a rebuild can tell
# whether it has the tools the release was built with.
toolchain() {
  local files=() tool path real owner
  while read -r tool _; do
    case $tool in make|tar|sha256sum|file|lintian|desktop-file-validate|mktemp|dpkg-query) ;;  # they check or unpack
      *) files+=("$(command -v "$tool")") ;;
    esac
  done <<<"$tools"
  for compiler in g++ x86_64-w64-mingw32-g++-posix; do
    for name in cc1plus ld; do files+=("$("$compiler" -print-prog-name="$name")"); done
    for name in libstdc++.so libstdc++.a libgcc.a Scrt1.o crtbeginS.o crt2.o crtbegin.o libmingwex.a libpthread.a; do
      path=$("$compiler" -print-file-name="$name")
      [ "$path" = "$name" ] || files+=("$path")
    done
  done
  local llvm binaryen
  llvm=$(em-config LLVM_ROOT 2>/dev/null | tail -n 1)
  binaryen=$(em-config BINARYEN_ROOT 2>/dev/null | tail -n 1)
  files+=("$llvm/clang" "$llvm/wasm-ld" "$binaryen/bin/wasm-opt" "$(command -v "$(node -p process.execPath)")")
  for path in "${files[@]}"; do
    real=$(readlink -f "$path") || continue
    owner=$(dpkg-query -S "$real" 2>/dev/null || dpkg-query -S "${real#/usr}" 2>/dev/null || true)
    if [ -n "$owner" ]; then
      owner=${owner%%: /*}
      tr ',' '\n' <<<"$owner" | sed 's/^ *//; s/:.*//' | xargs dpkg-query -W -f '${Package} ${Version}\n'
    fi
  done
  # The Python that writes the archives, and the zlib that compresses them.
  python3 -c 'import platform, zlib; print("python3", platform.python_version()); print("zlib", zlib.ZLIB_RUNTIME_VERSION)'
}
if [ "${1:-}" = --toolchain ]; then
  toolchain | LC_ALL=C sort -u
  exit 0
fi
TMPDIR=$(mktemp -d /tmp/velmodb-release.XXXXXXXX) || fail "no temporary folder under /tmp"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
if ! git diff --quiet HEAD -- || [ -n "$(git ls-files --others --exclude-standard)" ]; then
  fail "the tree has changes that are not committed; a release is built from a commit"
fi

commit=$(git rev-parse HEAD)
committed=$(git log -1 --format=%ct)
day=$(date -u -d "@$committed" +%Y-%m-%d)
read -r kind version date < <(cmake -DSOURCE="$PWD" -DSNAPSHOT="${day//-/}.${commit:0:12}" -DSNAPSHOT_DATE="$day" \
  -P cmake/version.cmake) || fail "cmake/version.cmake gave no version"
[ -n "$date" ] || fail "no version in CMakeLists.txt"
name=velmodb-$version
record=releases/$version.SHA256SUMS
bom=releases/$version.spdx.json
if [ "$kind" = release ]; then
  years=$(sed -n 's/^Copyright (c) \([0-9-]*\) .*/\1/p' LICENSE)
  [ "${years##*-}" = "${date%%-*}" ] ||
    fail "LICENSE's copyright ($years) does not reach ${date%%-*}, the year $version is released in: make it ${years%%-*}-${date%%-*}"
  grep -qx "Copyright: $years The VelmoDB developers" .reuse/dep5 ||
    fail ".reuse/dep5 gives the files another copyright than LICENSE's ($years)"
fi
if [ "$kind" = release ]; then
  SOURCE_DATE_EPOCH=$(date -u -d "$date" +%s)
  html=velmodb.html
else
  SOURCE_DATE_EPOCH=$committed
  html=$name.html
fi
export SOURCE_DATE_EPOCH
if [ "${1:-}" = --version ]; then
  # What this commit makes, decided as the run decides it: from the
  # source it would ship, built where nothing of the run's is touched.
  work=$TMPDIR/version
else
  echo "== $kind $version (commit ${commit:0:12})"
  work=$PWD/build-release
fi
out=$work/dist
rm -rf "$work"
mkdir -p "$out"

[ "${1:-}" = --version ] || echo "== source $name.tar.gz"
# The tree alone, its entries stamped with the release's (or snapshot's)
# time, and a snapshot's VERSION beside them; releases/ stays out
# (.gitattributes), so committing a record changes no byte.
git archive --format=tar --prefix="$name/" -o "$work/source.tar" HEAD
stamp_text=""
[ "$kind" = release ] || stamp_text=$(printf '%s\n%s\n' "$version" "$date")
python3 - "$work/source.tar" "$out/$name.tar.gz" "$name" "$stamp_text" <<'PYTHON'
import gzip, io, os, sys, tarfile
source, out, top, stamp = sys.argv[1:]
stamp = stamp + "\n" if stamp else ""
when = int(os.environ["SOURCE_DATE_EPOCH"])
def owned(member):
    member.mtime, member.uid, member.gid, member.uname, member.gname = when, 0, 0, "root", "root"
    member.pax_headers = {}  # nor the commit git's archive names in its global header
    return member
with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as packed, \
     tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as tar, tarfile.open(source) as tree:
    for member in tree:
        tar.addfile(owned(member), tree.extractfile(member) if member.isfile() else None)
    if stamp:
        entry = owned(tarfile.TarInfo(f"{top}/VERSION"))
        entry.mode, entry.size = 0o644, len(stamp.encode())
        tar.addfile(entry, io.BytesIO(stamp.encode()))
PYTHON
if [ "$kind" = release ] && [ -f "$record" ]; then
  sum=$(sha256sum "$out/$name.tar.gz" | cut -d' ' -f1)
  # A version, once recorded, names those bytes alone.
  grep -qx "$sum  $name.tar.gz" "$record" ||
    fail "this tree is not the one released as $version ($record records other bytes). List its changes" \
      "under [Unreleased] in CHANGELOG.md to make a snapshot; to release them, raise the version in" \
      "CMakeLists.txt and move them under a dated heading of that version"
fi
if [ "$kind" = release ] && git rev-parse -q --verify "refs/tags/v$version" >/dev/null; then
  # A release's tag, once made, names its tree; the record's commit adds
  # releases/ alone.
  tagged=$(git rev-parse "v$version^{commit}")
  git diff --quiet "$tagged" HEAD -- . ':(exclude)releases' ||
    fail "the tag v$version points at ${tagged:0:12}, whose tree is not this commit's: $version is released there." \
      "List this tree's changes under [Unreleased] in CHANGELOG.md to make a snapshot"
fi
if [ "${1:-}" = --version ]; then
  echo "$kind $version"
  exit 0
fi
tar -xzf "$out/$name.tar.gz" -C "$work" --no-same-permissions
src=$work/$name

# Whatever the build wrote, its files carry the release's time, so the
# packages' entries do.
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

echo "== the page"
emcmake cmake -S "$src" -B "$work/web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/web" -j 4 >/dev/null
page=$work/velmodb.html
cp "$work/web/velmodb.html" "$page"
cp "$page" "$out/$html"
stamp "$src" "$page"

echo "== Windows"
cmake -S "$src" -B "$work/win64" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/x86_64-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELMODB_PAGE="$page" >/dev/null
cmake --build "$work/win64" -j 4 >/dev/null
# The ZIP written here: cpack keeps no order of entries, and archivers add
# the files' access and change times. Sorted entries, the release's time,
# nothing else of the build machine.
cmake --install "$work/win64" --prefix "$work/zip/$name-win64" --strip >/dev/null
python3 - "$work/zip" "$name-win64" "$out/$name-win64.zip" <<'PYTHON'
import os, sys, time, zipfile
root, top, out = sys.argv[1:]
when = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6]
paths = sorted(os.path.relpath(os.path.join(d, f), root)
               for d, _, files in os.walk(os.path.join(root, top)) for f in files)
with zipfile.ZipFile(out, "w") as archive:
    for path in paths:
        entry = zipfile.ZipInfo(path, when)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3  # Unix, so that the modes below hold
        entry.external_attr = (0o100755 if path.endswith(".exe") else 0o100644) << 16
        with open(os.path.join(root, path), "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
PYTHON

echo "== Debian"
cmake -S "$src" -B "$work/deb" -DCMAKE_BUILD_TYPE=Release -DVELMODB_TESTS=OFF -DVELMODB_PAGE="$page" >/dev/null
cmake --build "$work/deb" -j 4 >/dev/null
stamp "$work/deb"
(cd "$work/deb" && cpack -G DEB >/dev/null)
deb=$(cd "$work/deb" && ls velmodb_*_amd64.deb)
cp "$work/deb/$deb" "$out/"
lintian --fail-on error,warning "$out/$deb"
mkdir "$work/desktop"
dpkg-deb -x "$out/$deb" "$work/desktop"
desktop-file-validate "$work/desktop/usr/share/applications/velmodb.desktop"

echo "== bill of materials $name.spdx.json"
upstream() { dpkg-query -W -f '${Version}' "$1" 2>/dev/null | sed 's/^[0-9]*://; s/-[^-]*$//; s/[~+]dfsg.*//'; }
emscripten=$(em-config EMSCRIPTEN_ROOT 2>/dev/null | tail -n 1)
musl=$(cat "$emscripten/system/lib/libc/musl/VERSION" 2>/dev/null || true)
llvm=$(sed -n 's/.*based on release \([0-9.]*[0-9]\).*/\1/p' "$emscripten/system/lib/libcxx/readme.txt" 2>/dev/null || true)
# What each artifact links in, as its build found it, with the version of
# the Debian package each piece came from.
for build in web win64 deb; do
  while IFS=$'\t' read -r ident piece; do
    owner=$(dpkg-query -S "$piece" 2>/dev/null | head -n 1 | sed 's/[:,].*//' || true)
    printf '%s\t%s\t%s\t%s\n' "$build" "$ident" "$owner" "${owner:+$(upstream "$owner")}"
  done <"$work/$build/notices/linked.txt"
done >"$work/linked.txt"
toolchain | LC_ALL=C sort -u >"$work/toolchain.txt"
python3 - "$out" "$version" "$html" "$name-win64.zip" "$deb" "$name.tar.gz" "$work/linked.txt" "$work/toolchain.txt" \
  "$src/cmake" "$(upstream emscripten)" "$musl" "$llvm" <<'PYTHON'
import hashlib, json, os, re, sys, time
out, version, html, zip_, deb, source, linked, toolchain, cmake, emscripten, musl, llvm = sys.argv[1:]
sys.path.insert(0, cmake)
import notices
when = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"])))
us = "Organization: The VelmoDB developers"
with open(os.path.join(os.path.dirname(cmake), "LICENSE"), encoding="utf-8") as f:
    holder = re.search(r"^Copyright \(c\) .*$", f.read(), re.M).group(0)
def package(ident, name, version, licence, supplier="NOASSERTION", copyright="NOASSERTION", comment=None, file=None):
    p = {"SPDXID": f"SPDXRef-{ident}", "name": name, "versionInfo": version or "NOASSERTION", "supplier": supplier,
         "downloadLocation": "NOASSERTION", "filesAnalyzed": False, "licenseConcluded": licence,
         "licenseDeclared": licence, "copyrightText": copyright}
    if file:
        with open(os.path.join(out, file), "rb") as f:
            p["packageFileName"] = file
            p["checksums"] = [{"algorithm": "SHA256", "checksumValue": hashlib.sha256(f.read()).hexdigest()}]
    if comment:
        p["comment"] = comment
    return p
# The pieces of others in each build, one package a component and origin.
fallback = {"emscripten-runtime": emscripten, "musl": musl, "llvm-runtime": llvm, "dlmalloc": None}
contains, parts = {"page": [], "win64": ["page"], "deb": ["page"]}, {}
artifact = {"web": "page", "win64": "win64", "deb": "deb"}
with open(linked, encoding="utf-8") as f:
    for build, ident, owner, upstream_version in (line.rstrip("\n").split("\t") for line in f):
        origin = {"web": "page", "win64": "win64", "deb": "linux"}[build]
        key = f"{ident}-{origin}"
        c = notices.component(ident)
        if key not in parts:
            parts[key] = package(key, c["Name"], fallback[ident] if ident in fallback else upstream_version, c["SPDX"],
                                 copyright="; ".join(c["Copyright"].split("; ")) if c["Copyright"] != "NONE" else "NONE",
                                 comment=f"Linked into the {origin} build" + (f", from the Debian package {owner}" if owner else ""))
            contains[artifact[build]].append(key)
def expression(keys):
    terms = ["MIT"] + [parts[k]["licenseDeclared"] for k in keys if k in parts]
    return " AND ".join(dict.fromkeys(f"({t})" if " OR " in t else t for t in terms))
ours = dict(supplier=us, copyright=holder)
packages = [
    package("source", "velmodb", version, "MIT", file=source, comment="The source", **ours),
    package("page", "velmodb.html", version, expression(contains["page"]), file=html,
            comment="The page: VelmoDB compiled to WebAssembly by Emscripten", **ours),
    package("win64", "velmodb-win64", version, expression(contains["win64"] + contains["page"]), file=zip_,
            comment="The Windows programs, built with mingw-w64 and GCC, and the page", **ours),
    package("deb", "velmodb", version, expression(contains["deb"] + contains["page"]), file=deb,
            comment="The Debian package: the programs and the page", **ours),
] + list(parts.values())
# The tools that made these bytes: a rebuild with other versions may differ.
tools = []
with open(toolchain, encoding="utf-8") as f:
    for tool, tool_version in (line.split() for line in f if line.strip()):
        tools.append(package("tool-" + re.sub(r"[^A-Za-z0-9.-]", "-", tool.replace("+", "x")), tool, tool_version, "NOASSERTION",
                             comment="Build tool: the version that built the release's bytes"))
packages += tools
refs = sorted({r for p in parts.values() for r in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", p["licenseDeclared"])})
extracted = []
for ref in refs:
    ident = next(i for i in notices.ORDER if ref in notices.component(i)["SPDX"])
    c = notices.component(ident)
    extracted.append({"licenseId": ref, "name": c["Name"], "extractedText": c["notice"].split("=" * 72 + "\n", 2)[2].strip("\n")})
relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES", "relatedSpdxElement": f"SPDXRef-{p}"}
                 for p in ("source", "page", "win64", "deb")]
relationships += [{"spdxElementId": f"SPDXRef-{p}", "relationshipType": "GENERATED_FROM", "relatedSpdxElement": "SPDXRef-source"}
                  for p in ("page", "win64", "deb")]
relationships += [{"spdxElementId": f"SPDXRef-{a}", "relationshipType": "CONTAINS", "relatedSpdxElement": f"SPDXRef-{b}"}
                  for a, keys in contains.items() for b in keys]
relationships += [{"spdxElementId": t["SPDXID"], "relationshipType": "BUILD_TOOL_OF", "relatedSpdxElement": f"SPDXRef-{a}"}
                  for t in tools for a in ("page", "win64", "deb")]
document = {
    "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT", "name": f"velmodb-{version}",
    "documentNamespace": f"https://velmodb.example.org/spdx/velmodb-{version}",
    "creationInfo": {"created": when, "creators": [us, "Tool: scripts/release.sh"]},
    "packages": packages, "relationships": relationships,
}
if extracted:
    document["hasExtractedLicensingInfos"] = extracted
with open(os.path.join(out, f"velmodb-{version}.spdx.json"), "w", encoding="utf-8") as f:
    json.dump(document, f, indent=2, ensure_ascii=False)
    f.write("\n")
PYTHON

(cd "$out" && sha256sum "$html" "$name-win64.zip" "$deb" "$name.tar.gz" "$name.spdx.json" >SHA256SUMS)
if [ "$kind" = release ] && [ -f "$record" ] && ! cmp -s "$record" "$out/SHA256SUMS"; then
  diff "$record" "$out/SHA256SUMS" >&2 || true
  fail "this machine's tools build other bytes from $version's tree than $record records (above)." \
    "Build $version with the tools it was released with (Debian 12's); to release what these tools" \
    "build, raise the version in CMakeLists.txt and date its section in CHANGELOG.md"
fi

# The finished set replaces dist/ at once.
if [ -e dist ]; then mv dist "$work/previous-dist"; fi
mv "$out" dist
rm -rf "$work/previous-dist"
echo "== dist/"
cat dist/SHA256SUMS
if [ "$kind" = release ] && [ ! -f "$record" ]; then
  mkdir -p releases
  cp dist/SHA256SUMS "$record.new" && mv "$record.new" "$record"
  # The bill of materials beside it: the toolchain a rebuild compares with.
  cp "dist/$name.spdx.json" "$bom.new" && mv "$bom.new" "$bom"
  echo "release: $version is built; commit $record and $bom, which bind the version to these bytes:"
  echo "  git add $record $bom && git commit -m \"Release $version: its SHA256SUMS\""
fi
