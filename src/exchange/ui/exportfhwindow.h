#pragma once

#include "exchange/ui/exportwindow.h"

#include <functional>

// The Heidelberg export window.
class TF_ExportFH : public TExportWindow
{
    Q_OBJECT
public:
    explicit TF_ExportFH(QWidget *parent = nullptr);

    QCheckBox *CB_ChronosAsChronos = nullptr;
    QCheckBox *CB_AddRingInfo = nullptr;
    QCheckBox *CB_1000s = nullptr;
    QPushButton *B_HeaderProps = nullptr;

    // Opens the key-field settings; the key fields written follow that catalogue, so the
    // text is rebuilt afterwards. The button shows only while one is set.
    void setHeaderPropertiesEditor(std::function<void()> editor);

protected:
    QStringList writeLines(const QList<TRecord *> &records, QStringList *problems) override;
    QString defaultSuffix() const override { return QStringLiteral("fh"); }
    QString fileFilter() const override { return QStringLiteral("Format Heidelberg (*.fh)"); }
    QString existsMessage(const QString &path) const override;
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &store) override;

private:
    std::function<void()> m_headerEditor;
};
