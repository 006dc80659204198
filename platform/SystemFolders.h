#pragma once

#include <QString>

// The machine's installation folders, prepared by the installer with the system's rights (root
// on Linux; LocalSystem or an administrator on Windows). Each throws std::runtime_error with a
// French message naming the folder, also when the program lacks those rights.
namespace SystemFolders {

// Makes `folder` (and what leads to it) when missing, and leaves it to the system's
// administrators: they own it and alone may change it or what it holds; everyone may read it.
// The folder of the system settings file, which decides what the installation trusts.
// Linux: root's, mode 0755. Windows: owned by Administrators, full control for SYSTEM and
// Administrators, read for Users, inherited by what it holds and by no ACL above it.
void makeAdministered(const QString& folder);

// Makes `folder` when missing as a folder where counter users put files for a privileged
// program to take: the administrators' too, but every counter user may add files to it and
// read it. Linux: group tampileur, mode 2770. Windows: as makeAdministered, plus Users may list
// the folder and add files, and each file's creator may change or remove it; not add folders.
void makeDropFolder(const QString& folder);

} // namespace SystemFolders
