#pragma once

#include "exchange/tellervoprotocol.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The editor of one object of a Tellervo web service: its properties in an inspector (the
// object type and the temporal coverage chosen from the service's vocabularies), the
// service's domain and identifier of the object in the status line. OK writes the edits
// into the object; Cancel leaves it as it was.
class TF_EditTellervo : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EditTellervo(QWidget *parent = nullptr);

    // The object edited (not owned) and the vocabularies the choices come from; the
    // inspector is built at once.
    void edit(TTellervoObject *object, const TTellervoVocabularies &vocabularies);

    // The text every choice list but the object types starts with; it leaves the field
    // empty.
    static QString blankEntry() { return QStringLiteral("[Intentionally left blank]"); }

    // The editor of a property by its caption ("Title", "Type", "Coverage temporal", ...).
    QWidget *editorOf(const QString &caption) const { return m_editors.value(caption); }

    TTellervoObject *EditObject = nullptr;
    QTabWidget *PC_Pages = nullptr;
    QTreeWidget *I_Object = nullptr;
    QLabel *SB_Tellervo = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

protected:
    void accept() override;

private:
    QTreeWidgetItem *category(QTreeWidgetItem *parent, const QString &caption);
    QLineEdit *textProperty(QTreeWidgetItem *parent, const QString &caption, const QString &value,
                            bool readOnly = false);
    QComboBox *choiceProperty(QTreeWidgetItem *parent, const QString &caption,
                              const std::vector<TTellervoControlledVoc> &entries, bool blank);
    QString text(const QString &caption) const;
    // The text chosen in a coverage list; empty for the blank entry.
    QString choice(const QString &caption) const;

    QHash<QString, QWidget *> m_editors;
    std::vector<TTellervoControlledVoc> m_objectTypes;
};
