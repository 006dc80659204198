#!/usr/bin/env python3
"""A signed update installed by the service, as a counter PC meets it, under Wine.

Usage: update_under_wine.py --dist DIR --wine WINE64 --build-msi SCRIPT --shots DIR

Runs on an X display with a window manager, in a network namespace of its own (the updater
reaches its server on port 443): xvfb-run, with_window_manager.sh, tests/support/private-session.

In a prefix of its own, the MSI of version 1.0.8.0 (built from the programs' folder DIR) is
installed with msiexec /qn, the operator's minisign public key given as UPDATEPUBLICKEY: its
service TampileurUpdateInstaller runs. Updates that must not install are left in the updates
folder with their request, as update.bat or a hostile counter user would: unsigned, altered
after signing, signed by another key, another product, an older version; each gets a result
record that says why, and 1.0.8.0 stays. A folder left as a request is taken away unread. (A
link left in the folder cannot be shown refused here: Wine shows a link as the file it names.)
Then the whole path: the validator runs from the installed folder, the updater started from
there finds 1.0.9.0 on the stand-in update server, the validator ends, the download and its
signature land in the updates folder, update.bat hands them to the service, which installs
them with msiexec: the installed version reads 1.0.9.0, the record says so, and update.bat
starts the validator again.

The packages of both versions hold the same programs (the programs' folder is built once): what
says which version is installed is Windows Installer's own record of the product, which the
service reads too.
"""

import argparse
import subprocess
import sys
import shutil
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import validator_under_wine as common  # noqa: E402
from validator_under_wine import Wine, fail, wait_until, screenshot  # noqa: E402

TOP = Path(__file__).resolve().parents[2]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
STORE_PASSWORD = "k7m2p9x4q"
UPDATE_PASSWORD = "update-secret"
DATA = "ProgramData/Astrelin/Tampileur"
PROGRAMS = r"C:\Program Files\Astrelin\Tampileur"


def comment(version, file):
    return f"product=Tampileur version={version} file={file}"


class Update:
    """The update files made for the test: MSIs and their signatures."""

    def __init__(self, work, build_msi, dist):
        self.work = work
        self.build_msi = build_msi
        self.dist = dist
        self.keys = {}
        for name in ("operator", "other"):
            public, secret = work / f"{name}.pub", work / f"{name}.key"
            subprocess.run(["minisign", "-G", "-W", "-p", public, "-s", secret], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            self.keys[name] = (public.read_text().splitlines()[-1], secret)

    def msi(self, version, name=None):
        output = self.work / (name or f"tampileur-{version}-x64.msi")
        subprocess.run([sys.executable, self.build_msi, str(self.dist), "--version", version,
                        "--output", str(output)], check=True)
        return output

    def sign(self, file, trusted_comment, key="operator"):
        subprocess.run(["minisign", "-S", "-s", self.keys[key][1], "-m", file, "-t",
                        trusted_comment], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL)


def installed_versions(wine):
    return common.tampileur_versions(wine.run("reg", "query", UNINSTALL_KEY, "/s").stdout)


def read_record(path):
    return dict(line.split("=", 1) for line in path.read_text(encoding="utf-8").splitlines())


def refused_updates(wine, update, data):
    """Each update that must not install, left with its request: refused, and why."""
    updates = data / "Updates"
    good = update.msi("1.0.9.0")
    older = update.msi("1.0.7.0")
    other_product = update.msi("1.0.9.0", "other-product.msi")
    subprocess.run(["msibuild", str(other_product), "-q",
                    "UPDATE `Property` SET `Value` = 'Autre' WHERE `Property` = 'ProductName'"],
                   check=True)
    cases = []

    def case(name, source, signer, reason):
        target = updates / name
        shutil.copyfile(source, target)
        if signer:
            signer(target)
        cases.append((name, reason))

    case("unsigned.msi", good, None, "unsigned.msi.minisig est absent")
    case("altered.msi", good, lambda file: (
        update.sign(file, comment("1.0.9.0", "altered.msi")),
        file.open("r+b").write(b"\0")), "pas celui qui a été signé")
    case("other-key.msi", good,
         lambda file: update.sign(file, comment("1.0.9.0", "other-key.msi"), key="other"),
         "faite avec une autre clé")
    case("other-product.msi", other_product,
         lambda file: update.sign(file, comment("1.0.9.0", "other-product.msi")),
         "Le paquet « Autre » n'est pas « Tampileur »")
    case("older.msi", older, lambda file: update.sign(file, comment("1.0.7.0", "older.msi")),
         "La version 1.0.7.0 n'est pas plus récente que la version installée 1.0.8.0")
    for name, _ in cases:
        (updates / f"{name}.request").write_bytes(b"")
    # A request that is a folder is taken away unread, with no record.
    (updates / "folder.msi.request").mkdir()
    (updates / "folder.msi.request/inside").write_bytes(b"")

    results = data / "Results"
    for name, reason in cases:
        record_file = results / f"{name}.result"
        wait_until(record_file.exists, 120, f"no result for {name}",
                   lambda: f"; the service's log:\n{service_log(data)}")
        record = read_record(record_file)
        if record["outcome"] != "refused" or reason not in record["reason"]:
            fail(f"{name}: {record}, expected refused for « {reason} »")
        if record["installed-before"] != "1.0.8.0" or record["installed-after"] != "1.0.8.0":
            fail(f"{name}: the versions of the record {record}")
        print(f"{name}: refused, {record['reason']}")
    wait_until(lambda: not (updates / "folder.msi.request").exists(), 120,
               "the folder left as a request was not taken away")
    if (results / "folder.msi.result").exists():
        fail("a folder left as a request got a record")
    if "« folder.msi.request » n'est pas un fichier ordinaire" not in service_log(data):
        fail(f"the service did not say why it took the folder away:\n{service_log(data)}")
    left = sorted(entry.name for entry in updates.iterdir())
    if left:
        fail(f"the updates folder still holds {left}")
    if installed_versions(wine) != ["1.0.8.0"]:
        fail(f"installed after the refusals: {installed_versions(wine)}")


def service_log(data):
    log = data / "Results/tampileur-install-update.log"
    return log.read_text(encoding="utf-8", errors="replace") if log.exists() else "(none)"


def validators_running():
    """The validator's processes as the system lists them (Wine shows their Windows path)."""
    listing = subprocess.run(["pgrep", "-af", r"tampileur\.exe"], capture_output=True,
                             text=True).stdout.splitlines()
    return [line for line in listing if "Program Files" in line]


def handovers_running():
    """The Windows paths tampileur-request-update.exe runs from now."""
    listing = subprocess.run(["pgrep", "-af", r"tampileur-request-update"], capture_output=True,
                             text=True).stdout.splitlines()
    # "PID C:\...\tampileur-request-update-N.exe <arguments>"; start.exe's carry the name too.
    images = {line.split(" ", 1)[1].split(".exe", 1)[0] + ".exe" for line in listing}
    return {image for image in images
            if image.rsplit("\\", 1)[-1].startswith("tampileur-request-update")}


def whole_update(wine, update, data, work, shots):
    """The updater finds 1.0.9.0, the service installs it, the validator comes back."""
    client_name = "tampileur-1.0.9.0-x64.msi"
    site = work / "site"
    site.mkdir()
    package = update.msi("1.0.9.0")
    shutil.copyfile(package, site / client_name)
    update.sign(site / client_name, comment("1.0.9.0", client_name))
    (work / "update-password").write_text(UPDATE_PASSWORD + "\n")
    server = common.StandIn("update-server",
                            ["--port", "443", "--user", "update", "--password-file",
                             str(work / "update-password"), "--certs-dir", str(work / "certs")])
    try:
        common.publish_update(server.command, site, "1.0.9.0", client_name)

        users = [entry for entry in (wine_prefix(wine) / "drive_c/users").iterdir()
                 if entry.name not in ("Public", "Default")]
        settings = users[0] / "AppData/Roaming/Astrelin/tampileur.ini"
        settings.parent.mkdir(parents=True)
        settings.write_text("ServiceRootURL=https://localhost:9\n"
                            f"StorePassword={STORE_PASSWORD}\n"
                            "PublisherName=Astrelin, SAS\n"
                            "UpdateUserName=update\n"
                            f"UpdatePassword={UPDATE_PASSWORD}\n"
                            "UpdateCAFile=Z:" + server.ca_file.replace("/", "\\") + "\n")
        wine.run(PROGRAMS + r"\tampileur-store.exe", "init", "--imei", "356938035643809",
                 "--username", "demo", "--dealer-id", "7", "--parking-id", "12", "--client-id",
                 "3", "--rule-type", "1", "--quota", "25", stdin="service-secret\n")

        # The validator as the start at logon runs it, then the updater as its menu does.
        wine.start(PROGRAMS + r"\tampileur.exe", log=open(work / "validator.out", "w"))
        shared = wine_prefix(wine) / "drive_c/users/Public/Documents/Astrelin/Tampileur"
        version_file = shared / "version.txt"
        wait_until(version_file.exists, 120, "the validator wrote no version file")
        wait_until(lambda: common.visible_windows("^tampileur.exe$", by_class=True), 60,
                   "the validator's window is not on screen")
        first = validators_running()
        wine.start(PROGRAMS + r"\updater.exe", log=open(work / "updater.out", "w"))
        wait_until(lambda: common.visible_windows("Tampileur - Mise à jour"), 60,
                   "the updater's window is not on screen")
        screenshot(shots, "update-checking")
        record_file = data / f"Results/{client_name}.result"
        # The hand-over runs from its copy in the user's temporary folder all along: one file of
        # the programs' folder in use makes msiexec leave it for the next restart (3010).
        handovers = set()

        def recorded():
            handovers.update(handovers_running())
            return record_file.exists()

        wait_until(recorded, 300, "the service gave no result for the update",
                   lambda: f"; the service's log:\n{service_log(data)}")
        if not handovers or any(path.startswith(PROGRAMS) for path in handovers):
            fail(f"the hand-over ran from {sorted(handovers)}, not from a temporary copy")
        record = read_record(record_file)
        print("result record:", record)
        if record["outcome"] != "installed" or record["installed-after"] != "1.0.9.0":
            fail(f"the update was not installed: {record}")
        if not record.get("exit-code", "").startswith("0 "):
            fail(f"msiexec's exit code in the record: {record}")
        if installed_versions(wine) != ["1.0.9.0"]:
            fail(f"installed after the update: {installed_versions(wine)}")
        # update.bat brings the validator back: a new process, its window on screen.
        wait_until(lambda: validators_running() and validators_running() != first, 120,
                   "update.bat did not start the validator again",
                   lambda: f"; before: {first}, now: {validators_running()}")
        wait_until(lambda: common.visible_windows("^tampileur.exe$", by_class=True), 120,
                   "the validator's window is not back on screen")
        screenshot(shots, "update-installed")
        left = sorted(entry.name for entry in (data / "Updates").iterdir())
        if left:
            fail(f"the updates folder still holds {left}")
    finally:
        server.stop()


def wine_prefix(wine):
    return Path(wine.environment["WINEPREFIX"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True, type=Path)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--build-msi", required=True)
    parser.add_argument("--shots", required=True, type=Path)
    options = parser.parse_args()
    options.shots.mkdir(parents=True, exist_ok=True)
    common.SHOTS = options.shots

    work = Path(tempfile.mkdtemp(prefix="update-under-wine."))
    wine = Wine(options.wine, work / "prefix")
    try:
        common.boot_with_lasting_server(options.wine, wine.environment)
        update = Update(work, options.build_msi, options.dist)
        key = update.keys["operator"][0]
        result = wine.run("msiexec", "/i", str(update.msi("1.0.8.0")), "/qn", "/l*v",
                          str(work / "install.log"), f"UPDATEPUBLICKEY={key}",
                          "UPDATEINFOURL=http://localhost" + common.UPDATE_PAGE_PATH,
                          "UPDATEFALLBACKINFOURL=http://127.0.0.1" + common.UPDATE_PAGE_PATH,
                          check=False)
        if result.returncode != 0:
            fail(f"the install ended with {result.returncode}; its log: {work / 'install.log'}")
        if "RUNNING" not in wine.run("sc", "query", "TampileurUpdateInstaller").stdout:
            fail("the service TampileurUpdateInstaller does not run after the install")
        data = wine_prefix(wine) / "drive_c" / DATA

        refused_updates(wine, update, data)
        whole_update(wine, update, data, work, options.shots)
        print("PASS: the refused updates leave 1.0.8.0 with their reasons; the updater's "
              "update is installed by the service and the validator is back")
    finally:
        wine.end_server()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
