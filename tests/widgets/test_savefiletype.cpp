// A save dialog with several file types: what the user typed and picked gives the file
// that is written and its type.
#include "widgets/filedialogs.h"

#include <gtest/gtest.h>

TEST(SaveFileOfType, TheNameOrElseThePickedFilterGivesTheType)
{
    TFileDialogRequest request;
    request.filter = QStringLiteral("SVG image (*.svg);;PDF document (*.pdf);;"
                                    "Text (*.txt *.text);;Any files (*)");
    struct Case
    {
        const char *what;
        QString typed;
        QString picked;
        QString path;
        // Zero-based position of the expected filter in request.filter's ";;"-separated list (SVG
        // 0, PDF 1, Text 2, Any files 3), or -1 when nothing was chosen.
        int type;
    };
    // For example, "/d/grid.v2" with PDF picked: ".v2" is not an offered extension, so it stays
    // and ".pdf" is appended, giving "/d/grid.v2.pdf" and type 1.
    const Case cases[] = {
        {"no extension: the picked type's", "/d/grid", "PDF document (*.pdf)", "/d/grid.pdf", 1},
        {"an offered extension wins", "/d/grid.svg", "PDF document (*.pdf)", "/d/grid.svg", 0},
        {"in any letter case", "/d/grid.PDF", "SVG image (*.svg)", "/d/grid.PDF", 1},
        {"second extension of a type", "/d/notes.text", "SVG image (*.svg)", "/d/notes.text", 2},
        {"another extension is kept and added to", "/d/grid.v2", "PDF document (*.pdf)",
         "/d/grid.v2.pdf", 1},
        {"a type without an extension adds none", "/d/grid", "Any files (*)", "/d/grid", 3},
        {"no filter told: the first type", "/d/grid", QString(), "/d/grid.svg", 0},
        {"cancelled", QString(), "PDF document (*.pdf)", QString(), -1},
    };
    for (const Case &c : cases) {
        // All cases share one pair of expectations, so the trace names the case that failed.
        SCOPED_TRACE(c.what);
        // The pair is the typed path and the picked filter text, where an empty typed path is the
        // cancelled case.
        const TSaveFileChoice choice = SaveFileChoice(request, {c.typed, c.picked});
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.type, c.type);
    }
}
