#include "storage/fileassociation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The desktop's tools look only at a temporary HOME for the life of the object.
struct TemporaryDesktopHome
{
    QTemporaryDir home;
    QByteArray saved[3];
    static constexpr const char *names[3] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    TemporaryDesktopHome()
    {
        for (int i = 0; i < 3; ++i)
            saved[i] = qgetenv(names[i]);
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~TemporaryDesktopHome()
    {
        for (int i = 0; i < 3; ++i)
            qputenv(names[i], saved[i]);
    }
};

QString defaultApplication()
{
    QString answer;
    RunTool(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"), TFileAssociation::MimeType},
            &answer, nullptr);
    return answer;
}

} // namespace

TEST(FileAssociation, RegisterMakesUsTheDefaultAndUnregisterUndoesIt)
{
    TemporaryDesktopHome desktop;
    TFileAssociation association;
    association.programPath = QStringLiteral("/opt/dorva 5/bin/dorva5");
    EXPECT_EQ(association.dataHome, desktop.home.path() + QStringLiteral("/.local/share"));
    EXPECT_FALSE(association.IsFileAssociationSet());

    QString error;
    ASSERT_TRUE(association.RegisterFileAssociation(&error)) << error.toStdString();
    EXPECT_EQ(defaultApplication(), QStringLiteral("dorva5.desktop"));
    EXPECT_TRUE(association.IsFileAssociationSet());
    QFile entry(association.desktopFilePath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/dorva 5/bin/dorva5\" %f\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=application/x-dorva-project;")));
    // The user's MIME database was rebuilt with our type.
    EXPECT_TRUE(QFile::exists(association.dataHome +
                              QStringLiteral("/mime/application/x-dorva-project.xml")));

    ASSERT_TRUE(association.UnregisterFileAssociation(&error)) << error.toStdString();
    EXPECT_FALSE(association.IsFileAssociationSet());
    EXPECT_FALSE(QFile::exists(association.desktopFilePath()));
}

// The user made another program the default for project files: our type and entry are
// still installed, so the association counts as set and the user's choice stands. Without
// our entry it does not, whatever the default.
TEST(FileAssociation, AnotherDefaultProgramLeavesTheAssociationSet)
{
    TemporaryDesktopHome desktop;
    TFileAssociation association;
    ASSERT_TRUE(association.RegisterFileAssociation());
    QFile other(association.dataHome + QStringLiteral("/applications/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"
                "MimeType=application/x-dorva-project;\n");
    other.close();
    ASSERT_TRUE(RunTool(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("default"), QStringLiteral("other.desktop"), TFileAssociation::MimeType},
        nullptr, nullptr));
    ASSERT_EQ(defaultApplication(), QStringLiteral("other.desktop"));
    EXPECT_TRUE(association.IsFileAssociationSet());

    ASSERT_TRUE(QFile::remove(association.desktopFilePath()));
    EXPECT_FALSE(association.IsFileAssociationSet());
    ASSERT_TRUE(association.RegisterFileAssociation());
    ASSERT_TRUE(QFile::remove(association.mimePackagePath()));
    EXPECT_FALSE(association.IsFileAssociationSet());
}

TEST(FileAssociation, AFailedStepIsReportedWithItsReason)
{
    TemporaryDesktopHome desktop;
    const QString blocker = desktop.home.path() + QStringLiteral("/share-is-a-file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TFileAssociation association;
    association.dataHome = blocker;
    QString error;
    EXPECT_FALSE(association.RegisterFileAssociation(&error));
    EXPECT_TRUE(error.contains(blocker)) << error.toStdString();
    association.programPath = QStringLiteral("/tmp/two\nlines");
    association.dataHome = desktop.home.path() + QStringLiteral("/.local/share");
    EXPECT_FALSE(association.RegisterFileAssociation(&error));
}

TEST(FileAssociation, ExecLineQuotesWhatTheEntryFormatReserves)
{
    const struct
    {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/usr/bin/dorva5", "\"/usr/bin/dorva5\" %f"},
        {"/a b/dorva5", "\"/a b/dorva5\" %f"},
        {"/a\"b/$x`y", "\"/a\\\\\"b/\\\\$x\\\\`y\" %f"},
        {"/a\\b", "\"/a\\\\\\\\b\" %f"},
        {"/100%/d", "\"/100%%/d\" %f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFileAssociation::desktopExecLine(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.exec))
            << c.path;
}
