#!/usr/bin/env python3
"""Checks a release's bill of materials: an SPDX 2.3 JSON document whose
required fields are there, whose identifiers are unique and each related
to something described, whose checksums are those of the files beside it,
whose licences of its own (LicenseRef-) have their text, and whose licence
expressions are SPDX's (spdx-expression-parse, Debian's
node-spdx-expression-parse).

    tests/release/check_sbom.py DIST/velmodb-VERSION.spdx.json VERSION
"""
import hashlib
import json
import os
import re
import subprocess
import sys


def fail(what):
    sys.exit(f"FAIL: {sys.argv[1]}: {what}")


def main():
    path, version = sys.argv[1:]
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    for key, want in (("spdxVersion", "SPDX-2.3"), ("dataLicense", "CC0-1.0"), ("SPDXID", "SPDXRef-DOCUMENT"),
                      ("name", f"velmodb-{version}")):
        if doc.get(key) != want:
            fail(f"{key} is {doc.get(key)!r}, not {want!r}")
    if not re.fullmatch(r"https://\S+" + re.escape(version), doc.get("documentNamespace", "")):
        fail("no namespace of this version")
    created = doc.get("creationInfo", {})
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", created.get("created", "")) or not created.get("creators"):
        fail("creationInfo lacks its time or creators")
    ids = {"SPDXRef-DOCUMENT"}
    licences = []
    dist = os.path.dirname(path)
    for package in doc.get("packages", []):
        for key in ("SPDXID", "name", "versionInfo", "downloadLocation", "licenseConcluded", "licenseDeclared",
                    "copyrightText"):
            if not package.get(key):
                fail(f"package {package.get('name')!r} lacks {key}")
        if not re.fullmatch(r"SPDXRef-[A-Za-z0-9.-]+", package["SPDXID"]) or package["SPDXID"] in ids:
            fail(f"{package['SPDXID']} is not a unique SPDX identifier")
        ids.add(package["SPDXID"])
        licences += [e for e in (package["licenseConcluded"], package["licenseDeclared"]) if e not in ("NOASSERTION", "NONE")]
        if "packageFileName" in package:
            with open(os.path.join(dist, package["packageFileName"]), "rb") as f:
                sha = hashlib.sha256(f.read()).hexdigest()
            if package.get("checksums") != [{"algorithm": "SHA256", "checksumValue": sha}]:
                fail(f"the checksum of {package['packageFileName']} is not its SHA-256")
    extracted = {e.get("licenseId") for e in doc.get("hasExtractedLicensingInfos", []) if e.get("extractedText")}
    unknown = sorted(set(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", " ".join(licences))) - extracted)
    if unknown:
        fail(f"{unknown} have no text in hasExtractedLicensingInfos")
    related = set()
    for link in doc.get("relationships", []):
        for end in (link.get("spdxElementId"), link.get("relatedSpdxElement")):
            if end not in ids:
                fail(f"a relationship names {end}, which is not described")
            related.add(end)
    if ids - related:
        fail(f"{sorted(ids - related)} stand in no relationship")
    parse = subprocess.run(["node", "-e", "const parse = require('spdx-expression-parse');"
                            "for (const e of process.argv.slice(1)) { try { parse(e) } catch (x) {"
                            " console.log(e + ': ' + x.message); process.exitCode = 1 } }", *licences],
                           env=dict(os.environ, NODE_PATH="/usr/share/nodejs"), capture_output=True, text=True)
    if parse.returncode != 0:
        fail(f"licence expressions SPDX does not know:\n{parse.stdout}{parse.stderr}")
    print(f"{path}: SPDX 2.3, {len(ids) - 1} packages, checksums and licences hold")


if __name__ == "__main__":
    main()
