#!/usr/bin/env python3
"""The Windows installer as an administrator meets it, under Wine with no display.

Usage: installer_under_wine.py --dist DIR --wine WINE64 --build-msi SCRIPT

From the programs' folder DIR: MSIs of versions 1.0.8.0 (two packages of it), 1.0.7.0 and
1.0.9.0, installed one after the other with msiexec /qn into a prefix of the script's own. The
first install writes the given properties into the system settings file, keeping its other
values, and starts the update service; the same version and an older one are refused; the
newer one replaces it; the uninstall removes the programs, the shortcut, the start at logon
and the service, and keeps the settings.

Wine passes only the low 8 bits of an exit code: msiexec's 1603 arrives as 67.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from validator_under_wine import boot_with_lasting_server, tampileur_versions  # noqa: E402

FATAL_ERROR = 1603 & 0xFF
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SERVICE = "TampileurUpdateInstaller"


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


class Wine:
    def __init__(self, wine64, prefix):
        self.wine64 = wine64
        self.prefix = prefix
        self.environment = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                                WINEARCH="win64",
                                WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        self.environment.pop("DISPLAY", None)

    def run(self, *arguments):
        return subprocess.run([self.wine64, *arguments], env=self.environment,
                              capture_output=True, text=True, timeout=300)

    def msiexec(self, action, package, log, *properties):
        return self.run("msiexec", action, str(package), "/qn", "/l*v", str(log),
                        *properties).returncode

    def drive(self, path):
        return self.prefix / "drive_c" / path

    def installed_versions(self):
        return tampileur_versions(self.run("reg", "query", UNINSTALL_KEY, "/s").stdout)

    def starts_at_logon(self):
        return "tampileur.exe" in self.run("reg", "query", RUN_KEY).stdout


def read_settings(path):
    # As written, line ends included.
    return path.read_bytes().decode("utf-8")


def expect_version(wine, version, when):
    versions = wine.installed_versions()
    if versions != [version]:
        fail(f"{when}: installed {versions}, expected [{version}]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True, type=Path)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--build-msi", required=True)
    options = parser.parse_args()

    work = Path(tempfile.mkdtemp(prefix="installer-under-wine."))
    wine = Wine(options.wine, work / "prefix")
    try:
        packages = {}
        for name, version in (("1.0.8.0", "1.0.8.0"), ("1.0.8.0-again", "1.0.8.0"),
                              ("1.0.7.0", "1.0.7.0"), ("1.0.9.0", "1.0.9.0")):
            packages[name] = work / f"tampileur-{name}-x64.msi"
            subprocess.run([sys.executable, options.build_msi, str(options.dist), "--version",
                            version, "--output", str(packages[name])], check=True)
        boot_with_lasting_server(options.wine, wine.environment)

        # A machine whose system settings file exists already: its other values stay.
        settings = wine.drive("ProgramData/Astrelin/tampileur.ini")
        settings.parent.mkdir(parents=True)
        settings.write_text("StorePassword=kept\r\nServiceRootURL=https://old.example\r\n"
                            "[Other]\r\nX=1\r\n", encoding="utf-8")
        status = wine.msiexec("/i", packages["1.0.8.0"], work / "install.log",
                              "SERVICEROOTURL=https://service.example",
                              "PUBLISHERNAME=Astrelin, SAS", "UPDATEPUBLICKEY=RWQkey")
        if status != 0:
            fail(f"the install ended with {status}; its log: {work / 'install.log'}")
        expect_version(wine, "1.0.8.0", "after the install")
        programs = wine.drive("Program Files/Astrelin/Tampileur")
        expected = sorted(str(path.relative_to(options.dist)) for path in options.dist.rglob("*"))
        installed = sorted(str(path.relative_to(programs)) for path in programs.rglob("*"))
        if installed != expected:
            fail(f"the installed folder differs from the programs' folder: {installed}")
        if not wine.starts_at_logon():
            fail("the validator does not start at logon")
        if not list(wine.drive("").rglob("Tampileur.lnk")):
            fail("no Start-menu shortcut")
        if not wine.drive("ProgramData/Astrelin/Tampileur/Updates").is_dir():
            fail("no Updates folder")
        if "RUNNING" not in wine.run("sc", "query", SERVICE).stdout:
            fail(f"the service {SERVICE} does not run after the install")
        expected_settings = ("StorePassword=kept\r\nServiceRootURL=https://service.example\r\n"
                             "[Other]\r\nX=1\r\n[General]\r\nPublisherName=Astrelin, SAS\r\n"
                             "UpdateDownloadFolder=C:\\ProgramData\\Astrelin\\Tampileur\\Updates"
                             "\r\nUpdatePublicKey=RWQkey\r\n")
        if read_settings(settings) != expected_settings:
            fail(f"the settings file after the install:\n{read_settings(settings)!r}")

        # The same version, as another package, and an older one: refused, nothing changed.
        for name in ("1.0.8.0-again", "1.0.7.0"):
            log = work / f"refused-{name}.log"
            status = wine.msiexec("/i", packages[name], log)
            if status != FATAL_ERROR:
                fail(f"{name} over 1.0.8.0 ended with {status}, not refused")
            if "SAMEORNEWERFOUND = {" not in log.read_text(errors="replace"):
                fail(f"{name} was refused for another reason; its log: {log}")
            expect_version(wine, "1.0.8.0", f"after {name}")

        # The newer one replaces it; properties not given leave the file's values as they are.
        status = wine.msiexec("/i", packages["1.0.9.0"], work / "upgrade.log")
        if status != 0:
            fail(f"the upgrade ended with {status}; its log: {work / 'upgrade.log'}")
        expect_version(wine, "1.0.9.0", "after the upgrade")
        if read_settings(settings) != expected_settings:
            fail(f"the settings file after the upgrade:\n{read_settings(settings)!r}")

        status = wine.msiexec("/x", packages["1.0.9.0"], work / "uninstall.log")
        if status != 0:
            fail(f"the uninstall ended with {status}")
        if wine.installed_versions():
            fail("still installed after the uninstall")
        if programs.exists() and any(programs.iterdir()):
            fail(f"programs left after the uninstall: {list(programs.iterdir())}")
        if wine.starts_at_logon() or list(wine.drive("").rglob("Tampileur.lnk")):
            fail("the start at logon or the shortcut stayed after the uninstall")
        if SERVICE in wine.run("sc", "query", SERVICE).stdout:
            fail(f"the service {SERVICE} stayed after the uninstall")
        if read_settings(settings) != expected_settings:
            fail("the uninstall changed the settings file")
        print("PASS: installed with its service, same and older versions refused, upgraded, "
              "uninstalled; the settings written and kept")
    finally:
        subprocess.run([str(Path(options.wine).parent / "wineserver"), "-k"],
                       env=wine.environment, check=False)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
