/*
 * Reads the Notes attribute of the PROJECT element at the start of a project file through
 * ReadProjectNotesPreview, decoding the base64 text the writer stores there. A readable file
 * without such notes gives ok with empty notes. An unreadable, empty, cut-off or missing file
 * gives ok false and an error. Reading stops after the project element, and notes beyond a given
 * size are refused.
 */
#include "storage/projectfiletext.h"
#include "storage/projectnotespreview.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes data to a file called name in dir and returns its path; the file is closed when f goes
// out of scope.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

// Notes are stored base64-encoded in the PROJECT element's Notes attribute; rest lands between
// that element and the closing root.
QByteArray projectWithNotes(const QString &notes, const QByteArray &rest = {})
{
    return "<?xml version=\"1.0\"?>\n<DORVA_4_PROJECT_FILE><PROJECT Name=\"x\" Notes=\"" +
           projectfiletext::encodeBase64Text(notes).toLatin1() + "\"/>" + rest +
           "</DORVA_4_PROJECT_FILE>";
}

} // namespace

TEST(ProjectNotesPreview, ReadsTheProjectNotesAndStopsThere)
{
    QTemporaryDir dir;
    // What follows the project element is never read: here it is not even XML.
    const QString path =
        writeFile(dir, QStringLiteral("a.d4p"),
                  projectWithNotes(QStringLiteral("{\\rtf1 Oak site}"), "<RECORD <<< broken"));
    const TProjectNotesPreview p = ReadProjectNotesPreview(path);
    EXPECT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.notes, QStringLiteral("{\\rtf1 Oak site}"));
}

TEST(ProjectNotesPreview, EmptyOrOtherFirstElementsGiveNoNotes)
{
    QTemporaryDir dir;
    // ok only tells whether the file could be read that far; notes come only from a PROJECT
    // element carrying Notes, so a GRAPH with Notes gives none.
    const struct
    {
        const char *name;
        QByteArray data;
        bool ok;
    } cases[] = {
        {"no-notes.d4p", "<R><PROJECT Name=\"x\"/></R>", true},
        {"other.d4p", "<R><GRAPH Notes=\"QUJD\"/></R>", true},
        {"empty-root.d4p", "<R/>", true},
        {"not-xml.d4p", "this is not XML", false},
        {"empty.d4p", "", false},
        {"truncated.d4p", "<R><PROJ", false},
    };
    for (const auto &c : cases) {
        const TProjectNotesPreview p =
            ReadProjectNotesPreview(writeFile(dir, QLatin1String(c.name), c.data));
        EXPECT_EQ(p.ok, c.ok) << c.name;
        EXPECT_TRUE(p.notes.isEmpty()) << c.name;
        // The error text is empty exactly when ok is true.
        EXPECT_EQ(p.error.isEmpty(), c.ok) << c.name;
    }
    EXPECT_FALSE(ReadProjectNotesPreview(dir.filePath(QStringLiteral("missing.d4p"))).ok);
}

TEST(ProjectNotesPreview, NotesBeyondTheLimitAreNotRead)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big.d4p"),
                                   projectWithNotes(QString(200000, QLatin1Char('n'))));
    // 200000 characters exceed the 64 KiB limit, so the read fails with a "too large" error; with
    // the default limit the same notes come back whole.
    const TProjectNotesPreview small = ReadProjectNotesPreview(path, 64 * 1024);
    EXPECT_FALSE(small.ok);
    EXPECT_TRUE(small.error.contains(QStringLiteral("too large")));
    EXPECT_EQ(ReadProjectNotesPreview(path).notes.size(), 200000);
}
