// The small dialogs of the record editor.
#include "base/questions.h"
#include "model/catalogs.h"
#include "model/globals.h"
#include "model/record.h"
#include "workspace/createversiondialog.h"
#include "workspace/editringdialog.h"
#include "workspace/headertemplatesdialog.h"
#include "workspace/hemmenhofenheaderdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

// Names from the global header template catalog in catalog order, so a test can check order after
// adding, renaming or deleting.
QStringList templateNames()
{
    QStringList names;
    for (const auto &t : Globals().HeaderTemplateCatalog)
        names << t->Name;
    return names;
}

// Appends a template straight to the global catalog before a dialog opens; the test must reset
// Globals afterwards so it does not leak.
void addTemplate(const QString &name, const QStringList &lines)
{
    auto t = std::make_unique<THeaderTemplate>();
    t->Name = name;
    t->NameValues = lines;
    Globals().HeaderTemplateCatalog.push_back(std::move(t));
}

} // namespace

TEST(RecordDialogs, RingDialogButtonsAndEnter)
{
    TF_EditRing dialog;
    dialog.Meanvalue = 123.45;
    TRingValues ring;
    ring.ringWidth = 7;
    ring.latewood = 2.5;
    ring.replication = 3;
    ring.ascending = 2;
    ring.info = QStringLiteral("frost");
    dialog.setValues(ring);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Ring"));
    EXPECT_EQ(dialog.values().info, QStringLiteral("frost"));
    EXPECT_EQ(dialog.values().replication, 3);
    // The mean value button puts the dialog's Meanvalue, 123.45, into the ring width; the other
    // button puts in MissingRingValue.
    dialog.SB_Meanvalue->click();
    EXPECT_DOUBLE_EQ(dialog.values().ringWidth, 123.45);
    dialog.SB_MissingRingValue->click();
    EXPECT_DOUBLE_EQ(dialog.values().ringWidth, MissingRingValue);
    // Enter in the ring width takes the ring.
    dialog.FE_RingWidth->selectAll();
    QTest::keyClicks(dialog.FE_RingWidth, QStringLiteral("88"));
    // Return in the ring width field accepts the dialog with 88 as the width.
    QTest::keyClick(dialog.FE_RingWidth, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.values().ringWidth, 88);
}

TEST(RecordDialogs, VersionDescriptorMustNotBeEmpty)
{
    TF_CreateVersionRecord dialog;
    // Ok is enabled only while the keycode field holds text, and clearing it disables Ok again.
    EXPECT_FALSE(dialog.B_Ok->isEnabled());
    dialog.E_Keycode->setText(QStringLiteral("Modified"));
    EXPECT_TRUE(dialog.B_Ok->isEnabled());
    dialog.E_Keycode->clear();
    EXPECT_FALSE(dialog.B_Ok->isEnabled());
}

TEST(RecordDialogs, HemmenhofenHeaderShowsAndWritesTheRecordCopy)
{
    TRecord copy;
    copy.Keycode = QStringLiteral("New record");
    copy.Location = QStringLiteral("Unteruhldingen");
    copy.Header = {QStringLiteral("KeyNo=12"), QStringLiteral("TreeNo=4")};
    copy.DData()->SapWood = 9;
    TF_EditHemmenhofenHeader dialog;
    dialog.EditRecord = &copy;
    dialog.show();
    // With the keycode "New record" the keycode field starts empty, and since it stays empty the
    // record keeps that keycode after Ok.
    EXPECT_TRUE(dialog.E_Keycode->text().isEmpty());
    // DC and Holznummer are read from the KeyNo= and TreeNo= header lines, the lab code is the
    // location's first 10 characters ("Unteruhldingen" gives "Unteruhldi") and Splint is the
    // sapwood count.
    EXPECT_EQ(dialog.E_DC->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.E_LabCode->text(), QStringLiteral("Unteruhldi"));
    EXPECT_EQ(dialog.E_Holznummer->text(), QStringLiteral("4"));
    EXPECT_EQ(dialog.FE_Splint->value(), 9);
    dialog.E_Holznummer->setText(QStringLiteral("17"));
    QTest::keyClicks(dialog.E_Holzart, QStringLiteral("QUERCUS")); // four characters at most
    // The checked mark ends up as DData()->Pith on the record.
    dialog.CB_Mark->setChecked(true);
    dialog.B_Ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the TreeNo line is rewritten; KeyNo keeps its value and the location stays whole, since
    // the lab code field was not edited.
    EXPECT_EQ(copy.Header, (QStringList{QStringLiteral("KeyNo=12"), QStringLiteral("TreeNo=17")}));
    EXPECT_EQ(copy.Species, QStringLiteral("QUER"));
    EXPECT_EQ(copy.Location, QStringLiteral("Unteruhldingen")) << "the lab code was not changed";
    EXPECT_TRUE(copy.DData()->Pith);
    EXPECT_EQ(copy.Keycode, QStringLiteral("New record"));
}

// What the record holds is shown whole, however long, and "&Ok" with nothing changed leaves
// the record as it was; only the lab code is the location's first 10 characters. The
// column lengths hold what the user types.
TEST(RecordDialogs, HemmenhofenHeaderShowsLongValuesWholeAndOkChangesNothing)
{
    TRecord copy;
    copy.Keycode = QStringLiteral("PINUS-SYLVESTRIS-7");
    copy.Location = QStringLiteral("Unteruhldingen-Stollenwiesen");
    copy.Species = QStringLiteral("PINUSSYL");
    copy.Waldkante = QStringLiteral("WK waney");
    // Values longer than the columns are shown whole: an 8-letter species, an 8-digit DC, a
    // 16-digit tree number and 1200 sapwood rings.
    copy.Header = {QStringLiteral("KeyNo=12345678"), QStringLiteral("Site=A"),
                   QStringLiteral("TreeNo=1234567890123456")};
    copy.DData()->SapWood = 1200;
    // Keeps the header, whose Site line sits between the other two, to check that Ok writes it
    // back unchanged.
    const QStringList header = copy.Header;
    TF_EditHemmenhofenHeader dialog;
    dialog.EditRecord = &copy;
    dialog.show();
    EXPECT_EQ(dialog.E_Holzart->text(), QStringLiteral("PINUSSYL"));
    EXPECT_EQ(dialog.E_Waldkante->text(), QStringLiteral("WK waney"));
    EXPECT_EQ(dialog.E_DC->text(), QStringLiteral("12345678"));
    EXPECT_EQ(dialog.E_Holznummer->text(), QStringLiteral("1234567890123456"));
    EXPECT_EQ(dialog.E_Keycode->text(), QStringLiteral("PINUS-SYLVESTRIS-7"));
    EXPECT_EQ(dialog.E_LabCode->text(), QStringLiteral("Unteruhldi"));
    EXPECT_EQ(dialog.FE_Splint->value(), 1200);
    dialog.B_Ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(copy.Species, QStringLiteral("PINUSSYL"));
    EXPECT_EQ(copy.Waldkante, QStringLiteral("WK waney"));
    EXPECT_EQ(copy.Header, header);
    EXPECT_EQ(copy.Location, QStringLiteral("Unteruhldingen-Stollenwiesen"));
    EXPECT_EQ(copy.DData()->SapWood, 1200);

    // Typed text keeps to the column: a short value takes no more than its column's length,
    // a longer one no more than it had.
    TRecord plain;
    plain.Species = QStringLiteral("QU");
    plain.Waldkante = QStringLiteral("WK waney");
    TF_EditHemmenhofenHeader again;
    again.EditRecord = &plain;
    again.show();
    // Moves the cursor to the end without selecting, so typed text is appended.
    again.E_Holzart->end(false);
    QTest::keyClicks(again.E_Holzart, QStringLiteral("SPEC"));
    // "QU" plus "SPEC" stops at four characters, "QUSP", the species column's length.
    EXPECT_EQ(again.E_Holzart->text(), QStringLiteral("QUSP"));
    again.E_Waldkante->end(false);
    QTest::keyClicks(again.E_Waldkante, QStringLiteral("X"));
    // "WK waney" is already longer than its column, so it cannot grow and the typed X is dropped.
    EXPECT_EQ(again.E_Waldkante->text(), QStringLiteral("WK waney"));
    again.E_LabCode->setFocus();
    // The empty lab code takes only 10 characters: "Hornstaad-Hoernle" becomes "Hornstaad-", and
    // Ok writes that into Location.
    QTest::keyClicks(again.E_LabCode, QStringLiteral("Hornstaad-Hoernle"));
    EXPECT_EQ(again.E_LabCode->text(), QStringLiteral("Hornstaad-"));
    again.B_Ok->click();
    EXPECT_EQ(plain.Species, QStringLiteral("QUSP"));
    EXPECT_EQ(plain.Location, QStringLiteral("Hornstaad-"));
    EXPECT_EQ(plain.Waldkante, QStringLiteral("WK waney"));
}

TEST(RecordDialogs, HeaderTemplatesAddRenameDeleteAndEditLines)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    addTemplate(QStringLiteral("Oak"), {QStringLiteral("Species=QUSP")});
    addTemplate(QStringLiteral("Pine"), {QStringLiteral("Species=PISY"), QStringLiteral("Site=")});
    TF_EditHeaderTemplates dialog;
    QString typed;
    bool accept = true;
    // Replaces the name prompt: it hands back typed and reports ok as accept, so the test picks
    // each name the dialog gets.
    dialog.InputQuery = [&](const QString &, const QString &, const QString &, bool *ok) {
        *ok = accept;
        return typed;
    };
    // Set before show, Tag opens the dialog on catalog index 1, Pine, whose lines appear as
    // name/value rows: "PISY" in row 0 and the empty Site value in row 1.
    dialog.Tag = 1;
    dialog.show();
    EXPECT_EQ(dialog.CB_Templates->currentText(), QStringLiteral("Pine"));
    ASSERT_EQ(dialog.VLE->rowCount(), 2);
    EXPECT_EQ(dialog.VLE->item(0, 1)->text(), QStringLiteral("PISY"));

    // Names are unique without letter case; an exists message leaves the list as it was.
    typed = QStringLiteral("OAK");
    dialog.SB_AddTemplateClick();
    EXPECT_EQ(answers.questions.asked.last(),
              QStringLiteral("A template with this name already exists!"));
    typed = QStringLiteral("Larch");
    dialog.SB_AddTemplateClick();
    EXPECT_EQ(templateNames(), (QStringList{"Oak", "Pine", "Larch"}));
    EXPECT_EQ(dialog.currentTemplate(), 2);
    EXPECT_EQ(dialog.VLE->rowCount(), 0);

    // The Down key on the last line adds one; the line goes into the chosen template.
    dialog.VLE->setFocus();
    // On an empty table the Down key adds a line, and filling its two cells writes "Collector=Ann"
    // into the catalog entry at once.
    QTest::keyClick(dialog.VLE, Qt::Key_Down);
    ASSERT_EQ(dialog.VLE->rowCount(), 1);
    dialog.VLE->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Collector")));
    dialog.VLE->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Ann")));
    EXPECT_EQ(Globals().HeaderTemplateCatalog[2]->NameValues,
              QStringList{QStringLiteral("Collector=Ann")});

    // Counts the questions so far, to show that renaming to the template's own name asks nothing.
    const int asked = int(answers.questions.asked.size());
    typed = QStringLiteral("Larch");
    dialog.SB_RenameTemplateClick(); // its own name: nothing
    EXPECT_EQ(answers.questions.asked.size(), asked);
    // "pine" clashes with Pine and is refused; "Spruce" renames the current template in place.
    typed = QStringLiteral("pine");
    dialog.SB_RenameTemplateClick();
    EXPECT_EQ(answers.questions.asked.last(),
              QStringLiteral("A template with this name already exists!"));
    typed = QStringLiteral("Spruce");
    dialog.SB_RenameTemplateClick();
    EXPECT_EQ(templateNames(), (QStringList{"Oak", "Pine", "Spruce"}));

    dialog.SB_DeleteTemplateClick(); // answered No
    EXPECT_EQ(answers.questions.asked.last(), QStringLiteral("Delete template Spruce ?"));
    EXPECT_EQ(templateNames().size(), 3);
    // With Yes queued, the current template is deleted and the first one becomes current.
    answers.questions.push(TModalResult::Yes);
    dialog.SB_DeleteTemplateClick();
    EXPECT_EQ(templateNames(), (QStringList{"Oak", "Pine"}));
    EXPECT_EQ(dialog.currentTemplate(), 0);
    dialog.B_Ok->click();
    // Removes the templates this test added so they do not reach later tests.
    Globals().reset();
}

TEST(RecordDialogs, HeaderTemplatesWithoutAnyTemplate)
{
    Globals().reset();
    TF_EditHeaderTemplates dialog;
    dialog.show();
    // With an empty catalog no template is current (-1), and delete, rename and the line table are
    // all disabled.
    EXPECT_EQ(dialog.currentTemplate(), -1);
    EXPECT_FALSE(dialog.SB_DeleteTemplate->isEnabled());
    EXPECT_FALSE(dialog.SB_RenameTemplate->isEnabled());
    EXPECT_FALSE(dialog.VLE->isEnabled());
}
