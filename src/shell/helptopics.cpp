#include "shell/helptopics.h"

#include <QMetaObject>
#include <QWidget>

// The pages live in a resource file of this library, which a static library must register.
static void registerHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace help {

const QList<THelpTopic> &topics()
{
    static const QList<THelpTopic> table = {
        // The frame and the projects.
        {"TF_DORVAMain", 0, "mainwindow.html"},
        {"TF_Splash", 0, "mainwindow.html#about"},
        {"TF_CheckForUpdates", 0, "mainwindow.html#updates"},
        {"TF_LoadProject", 0, "projects.html#browser"},
        {"TF_EditProject", 5001, "projects.html#editor"},
        {"TF_SetPassword", 0, "projects.html#lock"},
        {"TF_EnterPassword", 0, "projects.html#lock"},
        {"TF_ProcComm", 0, "projects.html#datamanager"},
        {"TF_Project", 1500, "projectwindow.html"},
        {"TGraphControls", 0, "projectwindow.html#controls"},
        // The record tree and its dialogs.
        {"TF_RecordManager", 0, "recordmanager.html"},
        {"TF_EditGroup", 0, "groups.html#groupeditor"},
        {"TF_SelGroup", 0, "groups.html#selectgroup"},
        {"TF_MoveRecords", 0, "groups.html#move"},
        {"TF_Sort", 0, "groups.html#sort"},
        {"TF_VersionControl", 8100, "groups.html#versions"},
        {"TF_SetQualityFlag", 0, "groups.html#quality"},
        // Cross-dating and checks.
        {"TF_Sync", 6001, "crossdating.html#sync"},
        {"TF_SetRefSam", 0, "reports.html#grid"},
        {"TF_Multisync", 6100, "multisync.html"},
        {"TF_CGMV", 9001, "checks.html#groupcheck"},
        {"TF_QualAss", 6050, "checks.html#segmented"},
        {"TF_CheckNeighbour", 0, "checks.html#neighbours"},
        {"TF_Monitoring", 6150, "checks.html#monitoring"},
        {"TF_Index", 11001, "standardisation.html"},
        {"TF_WeightEditor", 0, "standardisation.html#weights"},
        // Records.
        {"TF_EditRecord", 7000, "records.html#editor"},
        {"TF_CreateRecord", 0, "records.html#create"},
        {"TF_CreateVersionRecord", 0, "records.html#versions"},
        {"TF_EditRing", 0, "records.html#ring"},
        {"TF_EditHeaderTemplates", 0, "records.html#templates"},
        {"TF_EditKeyfield", 0, "records.html#templates"},
        {"TF_SelectKeyfields", 0, "records.html#templates"},
        {"TF_CutRecord", 0, "records.html#cut"},
        {"TF_MissingRings", 3004, "records.html#missingrings"},
        {"TF_EWLW", 8200, "records.html#ewlw"},
        {"TF_SelectColor", 0, "records.html#colours"},
        {"TF_SearchRecords", 0, "search.html#find"},
        {"TF_SearchReplace", 0, "search.html#replace"},
        {"TF_Clipboard", 0, "search.html#clipboard"},
        // Exchange.
        {"TImportWindow", 1001, "import.html"},
        {"TF_ImportFH", 1001, "import.html#heidelberg"},
        {"TF_ImportTucson", 1001, "import.html#tucson"},
        {"TF_ImportCatras", 1001, "import.html#catras"},
        {"TF_ImportWinDendro", 1001, "import.html#windendro"},
        {"TF_ImportHemmenhofen", 1001, "import.html#hemmenhofen"},
        {"TF_EditHemmenhofenHeader", 0, "import.html#hemmenhofen"},
        {"TF_ImportRaw", 1001, "import.html#raw"},
        {"TFolderImportWindow", 0, "import.html"},
        {"TF_ImportVDAQ", 0, "import.html#vdaq"},
        {"TF_ImportExcel", 0, "import.html#workbook"},
        {"TQRVFileWindow", 1006, "import.html#qrv"},
        {"TF_ImportQRV", 1006, "import.html#qrv"},
        {"TF_AssignToQRV", 1006, "import.html#qrv"},
        {"TF_MultiImport", 1012, "import.html#multiimport"},
        {"TF_ImportTridas", 0, "import.html#tridas"},
        {"TF_ImportTellervo", 0, "import.html#tellervo"},
        {"TF_EditTellervo", 0, "import.html#tellervo"},
        {"TF_ImportITRDB", 0, "import.html#databank"},
        {"TExportWindow", 0, "export.html"},
        {"TF_ExportFH", 0, "export.html#heidelberg"},
        {"TF_ExportTucson", 0, "export.html#tucson"},
        {"TF_ExportHemmenhofen", 0, "export.html#hemmenhofen"},
        {"TF_ExportExcel", 0, "export.html#workbook"},
        {"TF_ExportTridas", 0, "export.html#tridas"},
        // Measuring.
        {"TRingAcquisitionWindow", 0, "measuring.html"},
        {"TF_Vantrel", 4001, "measuring.html#table"},
        {"TF_QuadraCheck", 4001, "measuring.html#quadracheck"},
        {"TF_Mitutoyo", 4002, "measuring.html#mitutoyo"},
        {"TSerialPortDialog", 0, "measuring.html#serial"},
        {"TF_RecordNotes", 0, "measuring.html"},
        // Reports, settings, notes.
        {"TF_GridReport", 6200, "reports.html#grid"},
        {"TF_StatReport", 6250, "reports.html#statistics"},
        {"TF_PrintEx", 2001, "reports.html#print"},
        {"TF_Report", 0, "reports.html#text"},
        {"TF_Setup", 5501, "settings.html"},
        {"TF_EditNotes", 0, "notes.html#notes"},
        {"TF_ErrorLog", 0, "notes.html#log"},
        {"TF_Help", 0, "index.html"},
    };
    return table;
}

QString pageForClass(const QString &windowClass)
{
    for (const THelpTopic &t : topics()) {
        if (windowClass == QLatin1String(t.windowClass))
            return QString::fromLatin1(t.page);
    }
    return QString();
}

QString pageForContext(int context)
{
    if (context <= 0)
        return QString();
    for (const THelpTopic &t : topics()) {
        if (t.context == context)
            return QString::fromLatin1(t.page);
    }
    return QString();
}

QString pageFor(const QWidget *widget)
{
    // Each widget from the one with the keyboard outwards, and for each its class and the
    // classes it is made from, so that a window without a page of its own (a question, a
    // progress window) shows the page of the window it belongs to.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (const QMetaObject *m = w->metaObject(); m; m = m->superClass()) {
            const QString page = pageForClass(QString::fromLatin1(m->className()));
            if (!page.isEmpty())
                return page;
        }
    }
    return ContentsPage;
}

QStringList pages()
{
    return {QStringLiteral("index.html"),        QStringLiteral("mainwindow.html"),
            QStringLiteral("projects.html"),     QStringLiteral("projectwindow.html"),
            QStringLiteral("recordmanager.html"), QStringLiteral("groups.html"),
            QStringLiteral("crossdating.html"),  QStringLiteral("multisync.html"),
            QStringLiteral("checks.html"),       QStringLiteral("standardisation.html"),
            QStringLiteral("records.html"),      QStringLiteral("search.html"),
            QStringLiteral("import.html"),       QStringLiteral("export.html"),
            QStringLiteral("measuring.html"),    QStringLiteral("reports.html"),
            QStringLiteral("settings.html"),     QStringLiteral("notes.html")};
}

QString folder()
{
    static const bool registered = [] {
        registerHelpResources();
        return true;
    }();
    Q_UNUSED(registered);
    return QStringLiteral(":/help");
}

} // namespace help
