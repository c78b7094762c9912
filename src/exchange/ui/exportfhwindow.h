#pragma once

#include "exchange/ui/exportwindow.h"

// The Heidelberg export window.
class TF_ExportFH : public TExportWindow
{
    Q_OBJECT
public:
    explicit TF_ExportFH(QWidget *parent = nullptr);

    QCheckBox *CB_ChronosAsChronos = nullptr;
    QCheckBox *CB_AddRingInfo = nullptr;
    QCheckBox *CB_1000s = nullptr;
    // Opens the settings dialog on its key-field page; the key fields written follow that
    // catalogue, so the text is rebuilt afterwards.
    QPushButton *B_HeaderProps = nullptr;

protected:
    QStringList writeLines(const QList<TRecord *> &records, QStringList *problems,
                           QList<int> *starts) override;
    QString fieldAt(const QString &line, int column) const override;
    QString defaultSuffix() const override { return QStringLiteral("fh"); }
    QString fileFilter() const override { return QStringLiteral("Format Heidelberg (*.fh)"); }
    QString existsMessage(const QString &path) const override;
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &store) override;
    bool writesThousandths(const TRecord &) const override;
    const QCheckBox *thousandthsBox() const override { return CB_1000s; }
};
