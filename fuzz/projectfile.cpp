// libFuzzer target: project file bytes through the reader, the tree placement and the
// writer. Seed it with tests/data/projects/.
#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/project.h"
#include "storage/projectfileplacement.h"
#include "storage/projectfilereader.h"
#include "storage/projectfilewriter.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

// The application object, the scripted questions and the silent log handler are set up through
// statics on the first call only. Every later input reuses them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_projectfile";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static TScriptedQuestions questions; // answers No: loading goes on
    static const bool quiet = [] {
        SetLogHandler([](TLogType, const QString &) {});
        SetQuestions(&questions);
        return true;
    }();
    (void)quiet;
    // Clearing the record of asked questions for each input keeps it from growing over the whole
    // run.
    questions.asked.clear();

    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // QBuffer reads bytes through a pointer. bytes is declared first, so it is destroyed after the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TProjectFileOptions options;
    TProject project;
    TLoadedProject loaded;
    TSilentProgress progress;
    // Only a complete read is placed into the tree. Any other result empties the group and record
    // lists, so the writer below always gets either a placed project or an empty one.
    if (ReadProjectFile(project, buffer, loaded, progress, options) == projectfileresult::Done)
        PlaceLoadedProject(project, loaded, false, nullptr);
    else
        project.GroupList.clear(), project.RecordList.clear();
    // Whatever was read must also write.
    const QByteArray written = ProjectFileBytes(project, QStringLiteral("fuzz.d4p"), progress,
                                                options);
    (void)written;
    return 0;
}
