#pragma once

#include <QString>
#include <QStringList>

// The ".d4p" association for the current user on a freedesktop system: a shared-mime-info
// package that names project files, a .desktop entry that opens them with this program,
// and the user's default application for the type, all below the user's data and config
// folders. Every tool runs with an argument list, never through a shell.
struct TFileAssociation
{
    static const QString MimeType;    // "application/x-dorva-project"
    static const QString DesktopFile; // "dorva5.desktop"

    // The program that opens the files (default: this program).
    QString programPath;
    // $XDG_DATA_HOME (default ~/.local/share) and the environment the tools run in.
    QString dataHome;

    TFileAssociation();

    QString mimePackagePath() const;
    QString desktopFilePath() const;

    // True when the MIME package and the .desktop entry are in place, whichever program
    // the desktop opens the files with by default.
    bool IsFileAssociationSet() const;
    // Writes both files, updates the user's MIME database and makes our entry the
    // default. False with the reason in `error` when a step failed.
    bool RegisterFileAssociation(QString *error = nullptr) const;
    // Removes both files and updates the MIME database.
    bool UnregisterFileAssociation(QString *error = nullptr) const;

    // The Exec value of the .desktop entry: the program path quoted as the entry format
    // asks, then the file as a single argument.
    static QString desktopExecLine(const QString &programPath);
};

// Runs a tool with arguments; exit code 0 is success. Output (stdout) in `output`.
bool RunTool(const QString &program, const QStringList &arguments, QString *output, QString *error,
             int timeoutMs = 30000);
