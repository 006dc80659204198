#!/bin/sh
# Installer script started by the updater after each download attempt. The installation
# replaces this placeholder with the real installation steps of its update packages; as shipped
# it installs nothing and changes nothing.
exit 0
