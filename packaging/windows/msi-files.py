#!/usr/bin/env python3
"""Writes the WiX fragment that installs a programs' folder as it is laid out.

  msi-files.py DIST [--except NAME]... > files.wxs

Every file under DIST becomes a component of the component group "ProgramsFolder", in
directories under INSTALLDIR that mirror DIST's; the names given with --except (files at the top
of DIST) are left out: the product's own source installs them, with what comes with them (a
shortcut, a service). The source of each file is $(var.DistDir)/<its path>. Identifiers are made
from the paths, so that the same folder always gives the same fragment.
"""

import argparse
import hashlib
import sys
from pathlib import Path
from xml.sax.saxutils import quoteattr


def identifier(kind, path):
    # An identifier is at most 72 characters of letters, digits, '_' and '.'.
    return f"{kind}_{hashlib.sha1(path.encode()).hexdigest()[:32]}"


def write_folder(folder, relative, excluded, lines, depth):
    indent = "  " * depth
    for entry in sorted(folder.iterdir()):
        path = f"{relative}{entry.name}"
        if entry.is_dir():
            lines.append(f"{indent}<Directory Id={quoteattr(identifier('dir', path))} "
                         f"Name={quoteattr(entry.name)}>")
            write_folder(entry, path + "/", excluded, lines, depth + 1)
            lines.append(f"{indent}</Directory>")
        elif entry.is_file() and path not in excluded:
            lines.append(f"{indent}<Component Id={quoteattr(identifier('cmp', path))} "
                         f"Guid=\"*\" Win64=\"yes\">")
            lines.append(f"{indent}  <File Id={quoteattr(identifier('fil', path))} "
                         f"KeyPath=\"yes\" Source={quoteattr('$(var.DistDir)/' + path)}/>")
            lines.append(f"{indent}</Component>")
        elif not entry.is_file():
            sys.exit(f"msi-files.py: {entry} is neither a file nor a folder")


def component_ids(lines):
    return [line.split('"')[1] for line in lines if line.lstrip().startswith("<Component ")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dist", type=Path)
    parser.add_argument("--except", dest="excluded", action="append", default=[])
    options = parser.parse_args()
    for name in options.excluded:
        if not (options.dist / name).is_file():
            sys.exit(f"msi-files.py: {name} is not in {options.dist}")

    lines = []
    write_folder(options.dist, "", set(options.excluded), lines, 3)
    print('<?xml version="1.0" encoding="utf-8"?>')
    print('<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">')
    print("  <Fragment>")
    print('    <DirectoryRef Id="INSTALLDIR">')
    print("\n".join(lines))
    print("    </DirectoryRef>")
    print('    <ComponentGroup Id="ProgramsFolder">')
    for component in component_ids(lines):
        print(f'      <ComponentRef Id="{component}"/>')
    print("    </ComponentGroup>")
    print("  </Fragment>")
    print("</Wix>")


if __name__ == "__main__":
    main()
