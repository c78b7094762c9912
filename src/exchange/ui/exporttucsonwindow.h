#pragma once

#include "exchange/ui/exportwindow.h"

class QDoubleSpinBox;
class QLineEdit;

// The Tucson ring-width export window.
class TF_ExportTucson : public TExportWindow
{
    Q_OBJECT
public:
    explicit TF_ExportTucson(QWidget *parent = nullptr);

    QCheckBox *CB_ChronosAsChronos = nullptr;
    QCheckBox *CB_CreateIdentifier = nullptr;
    QLineEdit *E_IdAbrev = nullptr;
    QDoubleSpinBox *FE_StartWith = nullptr;
    QCheckBox *CB_1000s = nullptr;

protected:
    QStringList writeLines(const QList<TRecord *> &records, QStringList *problems,
                           QList<int> *starts) override;
    // The only text of a Tucson series is its ID.
    QString fieldAt(const QString &, int) const override { return QStringLiteral("series ID"); }
    QString defaultSuffix() const override { return QStringLiteral("rwl"); }
    QString fileFilter() const override
    {
        return QStringLiteral("Tucson file format (*.rwl *.crn)");
    }
    QString existsMessage(const QString &path) const override;
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &) override {}
    bool writesThousandths(const TRecord &record) const override;
    const QCheckBox *thousandthsBox() const override { return CB_1000s; }
};
