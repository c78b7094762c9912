#pragma once

#include "exchange/ui/exportwindow.h"

// The Hemmenhofen export window.
class TF_ExportHemmenhofen : public TExportWindow
{
    Q_OBJECT
public:
    explicit TF_ExportHemmenhofen(QWidget *parent = nullptr);

    QCheckBox *CB_ChronosAsChronos = nullptr;

protected:
    QStringList writeLines(const QList<TRecord *> &records, QStringList *problems,
                           QList<int> *starts) override;
    QString fieldAt(const QString &line, int column) const override;
    QString defaultSuffix() const override { return QStringLiteral("m"); }
    QString fileFilter() const override
    {
        return QStringLiteral("Hemmenhofen file format (*.k *.m)");
    }
    QString existsMessage(const QString &path) const override;
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &store) override;
};
