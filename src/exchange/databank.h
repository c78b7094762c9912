#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

class IProgress;
class TFormatError;

// The pieces of the data-bank window below the window: what an address names, where a
// download may go, the line-end repair of downloaded files and reading their records.

// A size in decimal units: "999 bytes", "1.50 Kb", "2.00 Mb" (the locale's decimal point).
QString FormatByteSize(qint64 bytes);

// An ftp:// address split up: the server (the text after "ftp://" up to the next "/"),
// the folder path and the file name (the path's part after its last "/").
struct TFTP_Ressource
{
    QString FTP_Filename;
    QString FTP_Server;
    QString FTP_PathName;
    bool error = true;
};
TFTP_Ressource ParseFtpUrl(const QString &url);

// What the window does with an address.
enum class TDatabankLink {
    DataFile, // a ring-width (".rwl") or chronology (".crn") file over http, https or ftp
    Folder,   // an http(s) or ftp address ending in "/": its files are listed
    Other,    // anything else: neither fetched nor opened
};
TDatabankLink ClassifyDatabankLink(const QUrl &url);

// The file name a download of that address gets in the "Temporary files" folder: the
// address's last path segment, decoded, with every character but letters, digits, "-",
// "_" and "." replaced by "_" and no leading dot, so that it can name no other folder.
// Empty when nothing usable remains.
QString DatabankFileName(const QUrl &url);
// The full path of that download in the folder; empty when the name is empty.
QString DatabankDownloadPath(const QString &temporaryFolder, const QUrl &url);

// Line ends of downloaded files repaired: every line end (CR, LF or CR LF) becomes CR LF, and
// of each pair of consecutive line ends one goes, so that files whose lines each came with
// an empty line after them read as written (of two empty lines in a row one stays).
QByteArray FixLineEnds(const QByteArray &text);
// The same on a file, replaced whole or not at all. False when it cannot be read or written.
bool FixLineEndsInFile(const QString &path);

// Options of the import of a downloaded Tucson file.
struct TDatabankImportOptions
{
    bool useHeader = true;
    bool forceChrono = false;
    bool bcSeries = false;
    int ignoreHeaderLines = 3;
};

// Reads every record of a downloaded Tucson file, one by one from number 0 until the reader
// finds no further one: a chronology when the file holds one (or `forceChrono`), ring-width
// series otherwise. Each record gets the link as ImportLink. A record that cannot be read
// ends the reading; those read before it stay in the list and the error says what failed.
TRecordList ReadDatabankRecords(const QString &path, const QString &link,
                                const TDatabankImportOptions &options,
                                const TExchangeSettings &settings, TFormatError *error);

// One row of a folder listing of the data bank.
struct TDatabankEntry
{
    QString name;
    QUrl url;
    bool folder = false;
    qint64 size = -1;
};
// The sub-folders and data files a folder's listing names: an HTML index page (its links
// to the folder's direct children) or an FTP "LIST" answer. Folders first, then files,
// each by name.
std::vector<TDatabankEntry> ParseDatabankListing(const QByteArray &listing, const QUrl &folder);
