#!/usr/bin/env python3
"""Builds the Windows installer from a programs' folder as the build laid it out.

  build-msi.py DIST --version V --output FILE.msi

tampileur.wxs (beside this script) is the product: the validator with its shortcut and its
start at logon, the settings step, the update service, the updates' folder, the upgrade rules. Every other file
under DIST is installed as it is, in the same folders under the installation folder: this
script writes that list as a WiX fragment and builds both with wixl (-a x64). V is the
product's four-part version, as the programs' version resources give it.
"""

import argparse
import hashlib
import re
import subprocess
import sys
import tempfile
from pathlib import Path
from xml.sax.saxutils import quoteattr

PRODUCT = Path(__file__).resolve().parent / "tampileur.wxs"
# The files tampileur.wxs installs itself, with what comes with them.
INSTALLED_BY_PRODUCT = {"tampileur.exe", "tampileur-configure.exe", "tampileur-install-update.exe"}


def identifier(kind, path):
    # An identifier is at most 72 characters of letters, digits, '_' and '.'; the same path
    # always gives the same one.
    return f"{kind}_{hashlib.sha1(path.encode()).hexdigest()[:32]}"


def folder_lines(folder, relative, depth):
    indent = "  " * depth
    lines = []
    for entry in sorted(folder.iterdir()):
        path = f"{relative}{entry.name}"
        if entry.is_symlink() or not (entry.is_dir() or entry.is_file()):
            sys.exit(f"build-msi.py: {entry} is neither a file nor a folder")
        if entry.is_dir():
            lines.append(f"{indent}<Directory Id={quoteattr(identifier('dir', path))} "
                         f"Name={quoteattr(entry.name)}>")
            lines += folder_lines(entry, path + "/", depth + 1)
            lines.append(f"{indent}</Directory>")
        elif path not in INSTALLED_BY_PRODUCT:
            lines.append(f"{indent}<Component Id={quoteattr(identifier('cmp', path))} "
                         f"Guid=\"*\" Win64=\"yes\">")
            lines.append(f"{indent}  <File Id={quoteattr(identifier('fil', path))} "
                         f"KeyPath=\"yes\" Source={quoteattr('$(var.DistDir)/' + path)}/>")
            lines.append(f"{indent}</Component>")
    return lines


def files_fragment(dist):
    lines = folder_lines(dist, "", 3)
    components = [re.search(r'Id="([^"]+)"', line).group(1)
                  for line in lines if line.lstrip().startswith("<Component ")]
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
        "  <Fragment>",
        '    <DirectoryRef Id="INSTALLDIR">',
        *lines,
        "    </DirectoryRef>",
        '    <ComponentGroup Id="ProgramsFolder">',
        *(f'      <ComponentRef Id="{component}"/>' for component in components),
        "    </ComponentGroup>",
        "  </Fragment>",
        "</Wix>",
        ""])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dist", type=Path)
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True, type=Path)
    options = parser.parse_args()
    if not re.fullmatch(r"\d+\.\d+\.\d+\.\d+", options.version):
        sys.exit(f"build-msi.py: {options.version} is not a four-part version")
    for name in INSTALLED_BY_PRODUCT:
        if not (options.dist / name).is_file():
            sys.exit(f"build-msi.py: {name} is not in {options.dist}")

    with tempfile.TemporaryDirectory() as work:
        fragment = Path(work) / "files.wxs"
        fragment.write_text(files_fragment(options.dist))
        # wixl resolves sources against the current folder: the programs' folder.
        result = subprocess.run(
            ["wixl", "-a", "x64", "-D", f"Version={options.version}", "-D", "DistDir=.",
             "-o", str(options.output.resolve()), str(PRODUCT), str(fragment)],
            cwd=options.dist, capture_output=True, text=True)
    if result.returncode != 0 or not options.output.is_file():
        sys.exit(f"build-msi.py: wixl failed:\n{result.stderr}")


if __name__ == "__main__":
    main()
